// The none display: for machines with no screen and no terminal, and the
// stand-in for a named display that could not be opened. Nobody can
// answer an alert, so every alert is dismissed (-1) and nothing that asks
// first goes ahead; but each alert is written on standard error, so what
// it said is seen by whoever reads the log, and so is that it went
// unanswered.
#include "display/Displays.h"

#include "support/SafeText.h"
#include "support/Translation.h"
#include "interface/WindowModel.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace BPrivate {
namespace {

// The alert as a few lines: title, the text line by line (trailing blank
// lines dropped), the buttons, then that nobody answered. Everything from
// the caller goes through Printable: an alert may quote a file name.
std::string Describe(const AlertModel& alert) {
  const std::string who = ErrorPrefix();
  std::string out =
      who +
      (alert.title.empty()
           ? std::string(_("alert, with no display to answer it on:"))
           : Formatted(_("alert \"%s\", with no display to answer it on:"),
                       Printable(WithoutIsolates(alert.title)))) +
      "\n";
  std::string_view text = alert.text;
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  while (!text.empty()) {
    size_t end = text.find('\n');
    out += "    " + Printable(WithoutIsolates(text.substr(0, end))) + "\n";
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  out += "   ";
  for (const std::string& button : alert.buttons)
    out += " [" + Printable(button) + "]";
  out += "\n" + who + _("nobody answered; no button was chosen") + "\n";
  return out;
}

class NoneDisplay final : public Display {
 public:
  void AddWindow(std::shared_ptr<WindowModel>) override {}
  void WindowChanged(WindowModel*) override {}
  int32 RunAlert(const AlertModel& alert) override {
    std::string lines = Describe(alert);
    // One alert's lines together, whatever other threads write.
    static std::mutex writing;
    std::lock_guard<std::mutex> hold(writing);
    std::fwrite(lines.data(), 1, lines.size(), stderr);
    std::fflush(stderr);
    return -1;
  }
  void Beep() override {}
};

}  // namespace

std::unique_ptr<Display> MakeNoneDisplay() {
  return std::make_unique<NoneDisplay>();
}

}  // namespace BPrivate
