/* Whether a file manager's context menu gets "Remove Now (Quelldrop)"
 * for the entries it names. Every extension asks this one function and
 * only translates its own types into it, so Dolphin, Caja, Thunar and
 * Nautilus draw the line in the same place:
 *   - nothing named, or any entry outside the local file system (the
 *     Trash, a network place, a search): no entry;
 *   - two or more local entries, or one file: the entry;
 *   - one folder alone: the entry only when it is not the folder being
 *     looked at. Several file managers hand the viewed folder to the
 *     background menu exactly as if it had been selected, and removing
 *     the folder one stands in with one click is the trap this avoids.
 * Plain C with no dependency, so the GTK modules and the Qt plugin link
 * the same code. */
#ifndef QUELLDROP_OFFER_H
#define QUELLDROP_OFFER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One entry as the file manager names it: its URI
 * ("file:///home/ana/a%20b") and whether it is a folder. */
typedef struct {
  const char *uri;
  int is_folder;
} qd_menu_entry;

/* What the file manager's window says of a folder. */
typedef enum {
  QD_VIEW_UNKNOWN,  /* nobody to ask: no window that knows what it shows */
  QD_VIEW_OPEN,     /* it is the folder being looked at */
  QD_VIEW_NOT_OPEN  /* it was selected inside the folder being looked at */
} qd_view_answer;

/* Asked only about a lone folder, with its URI without trailing slashes
 * (a window that compares URIs takes "dir/" for another place than
 * "dir"). `context` is what the caller passed to qd_offer. */
typedef qd_view_answer (*qd_view_question)(const char *uri, void *context);

/* For file managers whose menu asks extensions about selected entries
 * only and has a call of its own for the background: a lone folder
 * named there is always a selected one. */
qd_view_answer qd_view_selection_only(const char *uri, void *context);

/* 1 when the entry belongs in the menu for `entries`, else 0. */
int qd_offer(const qd_menu_entry *entries, size_t count,
             qd_view_question ask, void *context);

/* 1 when `uri` names a place on this machine's file system: a file: URI
 * with no host, or "localhost". */
int qd_uri_is_local(const char *uri);

#ifdef __cplusplus
}
#endif

#endif
