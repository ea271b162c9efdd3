/* The words and icon of Quelldrop's entry in every extension's menu: the
 * same as the action files', so each file manager shows one entry that
 * reads alike. The texts are marked for the catalogs and looked up with
 * QD_TEXT at the point of use; the extensions are not linked to libbe,
 * so each binds the text domain itself (qd_bind_texts). QD_QUELLDROP,
 * the installed program's absolute path, and QD_LOCALEDIR, the installed
 * catalogs' folder, are given by the build. */
#ifndef QUELLDROP_MENU_ITEM_H
#define QUELLDROP_MENU_ITEM_H

#include <libintl.h>

#ifndef N_
#define N_(text) text
#endif

#define QD_TEXT_DOMAIN "quelldrop"
#define QD_TEXT(text) dgettext(QD_TEXT_DOMAIN, text)

#define QD_ITEM_NAME "Quelldrop::remove-now"
#define QD_ITEM_LABEL N_("Remove Now (Quelldrop)")
#define QD_ITEM_TIP N_("Remove the selected files and folders at once, without the Trash")
#define QD_ITEM_ICON "edit-delete"

/* Binds the text domain to the installed catalogs, in UTF-8 as the
 * toolkits draw it; the file manager's own locale settings choose the
 * language. */
static inline void qd_bind_texts(void) {
  bindtextdomain(QD_TEXT_DOMAIN, QD_LOCALEDIR);
  bind_textdomain_codeset(QD_TEXT_DOMAIN, "UTF-8");
}

#endif
