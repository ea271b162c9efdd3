// The one decision every file-manager extension makes, on the URI lists
// the file managers hand over: the background (the viewed folder named
// alone), a folder selected inside it, one file, several entries, the
// Trash and other places that are not local files.
#include "Offer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A window that knows which folders it shows, and remembers what it was
// asked: the URIs it compares are taken as they are, so "dir/" is not
// "dir", as in the file managers' own comparison.
struct FakeWindow {
  std::set<std::string> open;
  std::vector<std::string> asked;
};

qd_view_answer AskFake(const char* uri, void* context) {
  auto* window = static_cast<FakeWindow*>(context);
  window->asked.push_back(uri);
  return window->open.count(uri) ? QD_VIEW_OPEN : QD_VIEW_NOT_OPEN;
}

qd_view_answer AskNobody(const char*, void*) { return QD_VIEW_UNKNOWN; }

struct Entry {
  const char* uri;
  bool folder;
};

struct Case {
  const char* what;
  std::vector<Entry> entries;
  bool offered;
};

bool Offer(const std::vector<Entry>& entries, qd_view_question ask,
           void* context) {
  std::vector<qd_menu_entry> list;
  for (const Entry& e : entries) list.push_back({e.uri, e.folder ? 1 : 0});
  return qd_offer(list.data(), list.size(), ask, context) != 0;
}

// The window shows /home/ana/Work; everything else was selected in it.
const std::vector<Case> kWithWindow = {
    {"the background: the viewed folder alone",
     {{"file:///home/ana/Work", true}}, false},
    {"the background, the URI with a trailing slash",
     {{"file:///home/ana/Work/", true}}, false},
    {"the background, the URI with localhost",
     {{"file://localhost/home/ana/Work", true}}, false},
    {"a lone folder selected inside it",
     {{"file:///home/ana/Work/old%20drafts", true}}, true},
    {"a lone folder selected, with a trailing slash",
     {{"file:///home/ana/Work/old/", true}}, true},
    {"one file", {{"file:///home/ana/Work/a.txt", false}}, true},
    {"one file whose name starts with a dash",
     {{"file:///home/ana/Work/-rf", false}}, true},
    {"two entries", {{"file:///home/ana/Work/a", false},
                     {"file:///home/ana/Work/b", true}}, true},
    {"several entries that include the viewed folder",
     {{"file:///home/ana/Work", true}, {"file:///home/ana/x", false}}, true},
    {"nothing", {}, false},
    {"an entry in the Trash", {{"trash:///a.txt", false}}, false},
    {"a folder in the Trash", {{"trash:///old", true}}, false},
    {"the Trash itself", {{"trash:///", true}}, false},
    {"several entries, one in the Trash",
     {{"file:///home/ana/a", false}, {"trash:///b", false}}, false},
    {"a network place", {{"sftp://host/home/ana/a", false}}, false},
    {"a file: URI of another host", {{"file://host/home/a", false}}, false},
    {"a search result list", {{"baloosearch:/documents", true}}, false},
    {"a scheme that merely starts like file:",
     {{"filex:///home/a", false}}, false},
    {"the root folder selected alone", {{"file:///", true}}, false},
    {"an empty URI", {{"", false}}, false},
};

TEST(OfferTest, DecidesFromTheEntriesAndTheWindow) {
  for (const Case& c : kWithWindow) {
    FakeWindow window{{"file:///home/ana/Work", "file://localhost/home/ana/Work"}, {}};
    EXPECT_EQ(Offer(c.entries, AskFake, &window), c.offered) << c.what;
  }
}

TEST(OfferTest, AsksTheWindowOnlyAboutALoneFolderWithoutItsTrailingSlash) {
  FakeWindow window{{}, {}};
  Offer({{"file:///home/ana/Work/old//", true}}, AskFake, &window);
  Offer({{"file:///home/ana/a.txt", false}}, AskFake, &window);
  Offer({{"file:///home/ana/a", true}, {"file:///home/ana/b", true}}, AskFake,
        &window);
  Offer({{"trash:///old", true}}, AskFake, &window);
  EXPECT_EQ(window.asked, std::vector<std::string>{"file:///home/ana/Work/old"});
}

// A menu with no window to ask (another program showing the same menu):
// a lone folder might be the one it shows, so it is not offered; files
// and several entries still are.
TEST(OfferTest, WithNobodyToAskALoneFolderIsNotOffered) {
  EXPECT_FALSE(Offer({{"file:///home/ana/Work/old", true}}, AskNobody, nullptr));
  EXPECT_FALSE(Offer({{"file:///home/ana/Work/old", true}}, nullptr, nullptr));
  EXPECT_TRUE(Offer({{"file:///home/ana/a.txt", false}}, AskNobody, nullptr));
  EXPECT_TRUE(Offer({{"file:///home/ana/a", true}, {"file:///home/ana/b", true}},
                    AskNobody, nullptr));
}

// Caja, Thunar and Nautilus ask about selections only: a lone local
// folder there is offered, the Trash and remote places still are not.
TEST(OfferTest, SelectionOnlyMenusOfferALoneLocalFolder) {
  EXPECT_TRUE(Offer({{"file:///home/ana/Work/old", true}},
                    qd_view_selection_only, nullptr));
  EXPECT_FALSE(Offer({{"trash:///old", true}}, qd_view_selection_only, nullptr));
  EXPECT_FALSE(Offer({{"smb://nas/share/old", true}}, qd_view_selection_only,
                     nullptr));
}

}  // namespace
