// Dolphin's plugin: "Remove Now (Quelldrop)" in the context menu of one
// file, of two or more entries, and of a lone folder that is not the one
// the window shows (see WindowQuestion.h). Dolphin adds no plugin
// entries in the Trash, and the shared decision turns down any other
// place that is not a local folder.
#include "MenuItem.h"
#include "WindowQuestion.h"

#include <KAbstractFileItemActionPlugin>
#include <KFileItemListProperties>
#include <KPluginFactory>

#include <QAction>
#include <QIcon>
#include <QProcess>

class QuelldropFileItemAction : public KAbstractFileItemActionPlugin {
  Q_OBJECT

 public:
  QuelldropFileItemAction(QObject* parent, const QVariantList&)
      : KAbstractFileItemActionPlugin(parent) {
    qd_bind_texts();
  }

  QList<QAction*> actions(const KFileItemListProperties& properties,
                          QWidget* parentWidget) override {
    const KFileItemList items = properties.items();
    if (!OfferFor(items, parentWidget)) return {};
    QStringList arguments{QStringLiteral("--")};
    for (const KFileItem& item : items) arguments << item.url().toLocalFile();
    // The plugin is a child of the menu, and so is the action: both go
    // when the menu closes.
    auto* action = new QAction(QIcon::fromTheme(QStringLiteral(QD_ITEM_ICON)),
                               QString::fromUtf8(QD_TEXT(QD_ITEM_LABEL)), this);
    action->setToolTip(QString::fromUtf8(QD_TEXT(QD_ITEM_TIP)));
    connect(action, &QAction::triggered, this, [this, arguments] {
      // An argument vector, never a shell line: names stay whole.
      if (!QProcess::startDetached(QStringLiteral(QD_QUELLDROP), arguments))
        Q_EMIT error(QString::fromUtf8(QD_TEXT(N_("Quelldrop could not be started from %s.")))
                         .replace(QStringLiteral("%s"), QStringLiteral(QD_QUELLDROP)));
    });
    return {action};
  }
};

K_PLUGIN_CLASS_WITH_JSON(QuelldropFileItemAction, "quelldrop-dolphin.json")

#include "DolphinPlugin.moc"
