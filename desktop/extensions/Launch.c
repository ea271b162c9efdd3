/*
 * Carries a file manager's selection from menu to program as a NULL-terminated vector of URIs.
 * qd_offered_uris builds the vector and hands it out only if qd_offer accepts the selection.
 * qd_launch_on_activate ties a copy to a menu item, whose activate signal passes it to qd_launch.
 * URIs become local paths only at launch.
 */
#include "Launch.h"

#include "Offer.h"

char **qd_offered_uris(GList *files, char *(*uri_of)(gpointer file),
                       gboolean (*is_folder)(gpointer file)) {
  guint count = g_list_length(files);
  char **uris = g_new0(char *, count + 1);
  qd_menu_entry *entries = g_new0(qd_menu_entry, count + 1);
  guint i = 0;
  for (GList *l = files; l != NULL; l = l->next, i++) {
    uris[i] = uri_of(l->data);
    entries[i].uri = uris[i];
    entries[i].is_folder = is_folder(l->data) ? 1 : 0;
  }
  int offered = qd_offer(entries, count, qd_view_selection_only, NULL);
  /* The entries borrow their strings from uris, so only the array is freed here. */
  g_free(entries);
  if (!offered) {
    g_strfreev(uris);
    return NULL;
  }
  return uris;
}

static void on_activate(GObject *item, gpointer data) {
  (void)data;
  qd_launch(g_object_get_data(item, "quelldrop-uris"));
}

void qd_launch_on_activate(GObject *item, char **uris) {
  /* The item owns this copy and frees it with itself; the caller keeps its own vector. */
  g_object_set_data_full(item, "quelldrop-uris", g_strdupv(uris),
                         (GDestroyNotify)g_strfreev);
  g_signal_connect(item, "activate", G_CALLBACK(on_activate), NULL);
}

gboolean qd_launch(char **uris) { return qd_launch_program(QD_QUELLDROP, uris); }

gboolean qd_launch_program(const char *program, char **uris) {
  guint count = uris ? g_strv_length(uris) : 0;
  GPtrArray *argv = g_ptr_array_new_with_free_func(g_free);
  g_ptr_array_add(argv, g_strdup(program));
  g_ptr_array_add(argv, g_strdup("--"));
  gboolean ok = TRUE;
  /* One URI without a local path cancels the whole launch: if the second of three fails, the third
     is not tried and nothing starts. */
  for (guint i = 0; i < count && ok; i++) {
    GError *error = NULL;
    char *path = g_filename_from_uri(uris[i], NULL, &error);
    if (path == NULL) {
      g_printerr("quelldrop: %s: %s\n", uris[i], error->message);
      g_error_free(error);
      ok = FALSE;
    } else {
      g_ptr_array_add(argv, path);
    }
  }
  g_ptr_array_add(argv, NULL);
  if (ok) {
    GError *error = NULL;
    /* Without G_SPAWN_DO_NOT_REAP_CHILD GLib starts it through a child
     * that exits at once, so no zombie is left in the file manager. */
    if (!g_spawn_async(NULL, (char **)argv->pdata, NULL, G_SPAWN_DEFAULT,
                       NULL, NULL, NULL, &error)) {
      g_printerr("quelldrop: cannot start %s: %s\n", program, error->message);
      g_error_free(error);
      ok = FALSE;
    }
  }
  g_ptr_array_free(argv, TRUE);
  /* TRUE means the program was started, not that it succeeded. */
  return ok;
}
