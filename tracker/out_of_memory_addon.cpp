// A test add-on that shows a window and then asks for more memory than
// any machine has, as a removal running out of memory would.
#include <Entry.h>
#include <Message.h>
#include <time.h>
#include <Window.h>

#include <cstddef>
#include <vector>

extern "C" __attribute__((visibility("default"))) void process_refs(
    entry_ref, BMessage*, void*) {
  BWindow* window = new BWindow(BRect(100, 100, 300, 160), "Working",
                                B_TITLED_WINDOW, 0, B_CURRENT_WORKSPACE);
  window->Show();
  // Drawn by then: the display draws frames on its own.
  struct timespec pause = {0, 300000000};
  nanosleep(&pause, nullptr);
  std::vector<char> huge(size_t{1} << 46);  // throws std::bad_alloc
  huge[0] = 1;
}
