/* What the GTK file managers' extensions (Caja, Thunar, Nautilus) share
 * besides the decision and the item's words: running quelldrop on the
 * URIs chosen. GLib only; each module turns its own file-info type
 * into URIs. */
#ifndef QUELLDROP_LAUNCH_H
#define QUELLDROP_LAUNCH_H

#include "MenuItem.h"

#include <glib-object.h>

G_BEGIN_DECLS

/* The URIs of `files` (a GList of the file manager's file infos) when
 * the entry is offered for them as a selection, else NULL (g_strfreev
 * frees them). `uri_of` returns a new string, `is_folder` says whether
 * an entry is a folder: each module passes its own file-info calls. */
char **qd_offered_uris(GList *files, char *(*uri_of)(gpointer file),
                       gboolean (*is_folder)(gpointer file));

/* Keeps `uris` (a NULL-terminated copy is made) on `item`, and runs
 * quelldrop on them when the item emits "activate". */
void qd_launch_on_activate(GObject *item, char **uris);

/* Runs `quelldrop -- PATH...` for the file URIs, as an argument vector
 * (no shell), without waiting for it. A URI that is not a local file, or
 * a quelldrop that cannot be started, is said on standard error (the
 * file manager's log) and nothing is run. */
gboolean qd_launch(char **uris);

/* qd_launch with another program in quelldrop's place. */
gboolean qd_launch_program(const char *program, char **uris);

G_END_DECLS

#endif
