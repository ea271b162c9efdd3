/*
 * Turns KIO's items into the entries qd_offer judges, and answers its question about a lone folder
 * from the nearest widget upward that has isUrlOpen.
 */
#include "WindowQuestion.h"

#include <QMetaObject>
#include <QString>
#include <QWidget>

#include <vector>

qd_view_answer AskWindow(QWidget* parent, const char* uri) {
  for (QWidget* w = parent; w != nullptr; w = w->parentWidget()) {
    if (w->metaObject()->indexOfMethod("isUrlOpen(QString)") < 0) continue;
    bool open = false;
    // A direct call, so `open` is set before it is read; a call that fails leaves the lone folder
    // unoffered.
    if (!QMetaObject::invokeMethod(w, "isUrlOpen", Qt::DirectConnection,
                                   Q_RETURN_ARG(bool, open),
                                   Q_ARG(QString, QString::fromUtf8(uri))))
      return QD_VIEW_UNKNOWN;
    return open ? QD_VIEW_OPEN : QD_VIEW_NOT_OPEN;
  }
  return QD_VIEW_UNKNOWN;
}

namespace {
qd_view_answer AskParent(const char* uri, void* context) {
  return AskWindow(static_cast<QWidget*>(context), uri);
}
}  // namespace

bool OfferFor(const KFileItemList& items, QWidget* parent) {
  std::vector<QByteArray> uris;
  std::vector<qd_menu_entry> entries;
  uris.reserve(items.size());
  for (const KFileItem& item : items)
    uris.push_back(item.url().toString(QUrl::FullyEncoded).toUtf8());
  // The entries only borrow the bytes held in `uris`, so that list is filled first and must stay
  // unchanged until qd_offer returns.
  for (int i = 0; i < items.size(); i++)
    entries.push_back({uris[i].constData(), items[i].isDir() ? 1 : 0});
  return qd_offer(entries.data(), entries.size(), AskParent, parent) != 0;
}
