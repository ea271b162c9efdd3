// The Dolphin plugin's question to its window, without Dolphin: a fake
// main window that answers isUrlOpen as Dolphin's does (exact URLs, so
// "dir/" is not "dir"), reached from a widget inside it, as KIO passes
// the window or a child of it; and no window at all, as in other KIO
// programs.
#include "WindowQuestion.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QUrl>
#include <QWidget>

#include <sys/stat.h>

#include <cstdlib>

namespace {

class FakeMainWindow : public QWidget {
  Q_OBJECT

 public:
  explicit FakeMainWindow(QString open) : open_(std::move(open)) {}
  Q_INVOKABLE bool isUrlOpen(const QString& url) {
    asked << url;
    return QUrl::fromUserInput(url) == QUrl::fromUserInput(open_);
  }
  QStringList asked;

 private:
  QString open_;
};

// Widgets need an application; each test makes its own and ends it, so
// that Qt tears it down while the process still runs.
class QtApplication {
 private:
  // Before the application: it picks its platform when it is made.
  int offscreen_ = setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int argc_ = 1;
  char name_[19] = "dolphin_offer_test";
  char* argv_[2] = {name_, nullptr};
  QApplication app_{argc_, argv_};
};

KFileItem Folder(const char* url) {
  return KFileItem(QUrl(QString::fromUtf8(url)), QStringLiteral("inode/directory"),
                   S_IFDIR);
}
KFileItem File(const char* url) {
  return KFileItem(QUrl(QString::fromUtf8(url)), QStringLiteral("text/plain"),
                   S_IFREG);
}

TEST(DolphinOfferTest, AsksTheMainWindowAboutALoneFolder) {
  QtApplication app;
  FakeMainWindow window(QStringLiteral("file:///home/ana/Work"));
  QWidget view(&window);  // the plugin may be handed a child of the window
  struct Case {
    const char* what;
    KFileItemList items;
    bool offered;
  };
  const Case cases[] = {
      {"the background: the folder the window shows",
       {Folder("file:///home/ana/Work")}, false},
      {"the background, the URL with a trailing slash",
       {Folder("file:///home/ana/Work/")}, false},
      {"a folder selected in it", {Folder("file:///home/ana/Work/old")}, true},
      {"a folder with a space in its name",
       {Folder("file:///home/ana/Work/old drafts")}, true},
      {"one file", {File("file:///home/ana/Work/a.txt")}, true},
      {"two entries",
       {Folder("file:///home/ana/Work/old"), File("file:///home/ana/Work/a")},
       true},
      {"a folder in the Trash", {Folder("trash:/old")}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OfferFor(c.items, &view), c.offered) << c.what;
  // Dolphin compares URLs exactly: it was asked without trailing slashes.
  for (const QString& asked : window.asked)
    EXPECT_FALSE(asked.endsWith(QLatin1Char('/'))) << asked.toStdString();
}

TEST(DolphinOfferTest, WithoutSuchAWindowOffersNoLoneFolder) {
  QtApplication app;
  QWidget plain;
  EXPECT_FALSE(OfferFor({Folder("file:///home/ana/Work/old")}, &plain));
  EXPECT_FALSE(OfferFor({Folder("file:///home/ana/Work/old")}, nullptr));
  EXPECT_TRUE(OfferFor({File("file:///home/ana/Work/a.txt")}, nullptr));
  EXPECT_TRUE(OfferFor({Folder("file:///home/ana/a"), Folder("file:///home/ana/b")},
                       &plain));
}

}  // namespace

#include "WindowQuestion_test.moc"

// Qt's offscreen platform (5.15) keeps its screen past the end of every
// application made with it; nothing of ours is in those allocations,
// whose whole stack (hence the slower unwinding) names the platform's
// setup. A suppression that matched is not listed at exit.
extern "C" __attribute__((visibility("default"))) const char*
__asan_default_options() {
  return "fast_unwind_on_malloc=0";
}
extern "C" __attribute__((visibility("default"))) const char*
__lsan_default_suppressions() {
  return "leak:QGuiApplicationPrivate::createPlatformIntegration\n";
}
extern "C" __attribute__((visibility("default"))) const char*
__lsan_default_options() {
  return "print_suppressions=0";
}
