// The none display: for machines with no screen and no terminal. Nobody
// can answer an alert, so every alert is dismissed (-1) and nothing that
// asks first goes ahead.
#include "display/Displays.h"

#include "display/WindowModel.h"

namespace BPrivate {
namespace {

class NoneDisplay final : public Display {
 public:
  void AddWindow(std::shared_ptr<WindowModel>) override {}
  void WindowChanged(WindowModel*) override {}
  int32 RunAlert(const AlertModel&) override { return -1; }
  void Beep() override {}
};

}  // namespace

std::unique_ptr<Display> MakeNoneDisplay() {
  return std::make_unique<NoneDisplay>();
}

}  // namespace BPrivate
