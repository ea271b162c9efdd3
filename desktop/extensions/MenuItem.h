/* The words and icon of Quelldrop's entry in every extension's menu: the
 * same as the action files', so each file manager shows one entry that
 * reads alike. QD_QUELLDROP, the installed program's absolute path, is
 * given by the build. */
#ifndef QUELLDROP_MENU_ITEM_H
#define QUELLDROP_MENU_ITEM_H

#define QD_ITEM_NAME "Quelldrop::remove-now"
#define QD_ITEM_LABEL "Remove Now (Quelldrop)"
#define QD_ITEM_TIP "Remove the selected files and folders at once, without the Trash"
#define QD_ITEM_ICON "edit-delete"

#endif
