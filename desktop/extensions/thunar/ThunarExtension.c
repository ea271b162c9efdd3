/* Thunar's module: "Remove Now (Quelldrop)" in the context menu of a
 * selection. Only file menu items are given: Thunar asks for those on
 * selected entries, and for folder menu items (not implemented here) on
 * a folder's background, so the background shows no entry at all. The
 * Trash and remote places are left out by the shared decision. */
#include "Launch.h"

#include <thunarx/thunarx.h>

typedef struct {
  GObject parent;
} QdThunarProvider;
typedef struct {
  GObjectClass parent;
} QdThunarProviderClass;

static void qd_thunar_menu_provider_init(ThunarxMenuProviderIface *iface);
THUNARX_DEFINE_TYPE_WITH_CODE(QdThunarProvider, qd_thunar_provider,
                              G_TYPE_OBJECT,
                              THUNARX_IMPLEMENT_INTERFACE(
                                  THUNARX_TYPE_MENU_PROVIDER,
                                  qd_thunar_menu_provider_init))

static void qd_thunar_provider_class_init(QdThunarProviderClass *klass) {
  (void)klass;
}
static void qd_thunar_provider_init(QdThunarProvider *self) { (void)self; }

static char *uri_of(gpointer file) {
  return thunarx_file_info_get_uri(THUNARX_FILE_INFO(file));
}
static gboolean is_folder(gpointer file) {
  return thunarx_file_info_is_directory(THUNARX_FILE_INFO(file));
}

static GList *qd_thunar_file_items(ThunarxMenuProvider *provider,
                                   GtkWidget *window, GList *files) {
  (void)provider;
  (void)window;
  char **uris = qd_offered_uris(files, uri_of, is_folder);
  if (uris == NULL)
    return NULL;
  ThunarxMenuItem *item =
      thunarx_menu_item_new(QD_ITEM_NAME, QD_TEXT(QD_ITEM_LABEL),
                      QD_TEXT(QD_ITEM_TIP), QD_ITEM_ICON);
  qd_launch_on_activate(G_OBJECT(item), uris);
  g_strfreev(uris);
  return g_list_append(NULL, item);
}

static void qd_thunar_menu_provider_init(ThunarxMenuProviderIface *iface) {
  iface->get_file_menu_items = qd_thunar_file_items;
}

static GType qd_thunar_types[1];

G_MODULE_EXPORT void thunar_extension_initialize(ThunarxProviderPlugin *plugin) {
  const gchar *mismatch = thunarx_check_version(
      THUNARX_MAJOR_VERSION, THUNARX_MINOR_VERSION, THUNARX_MICRO_VERSION);
  if (mismatch != NULL) {
    g_warning("quelldrop: the Thunar module does not fit this Thunar: %s",
              mismatch);
    return;
  }
  qd_bind_texts();
  qd_thunar_provider_register_type(plugin);
  qd_thunar_types[0] = qd_thunar_provider_get_type();
}

G_MODULE_EXPORT void thunar_extension_shutdown(void) {}

G_MODULE_EXPORT void thunar_extension_list_types(const GType **types,
                                                 gint *n_types) {
  *types = qd_thunar_types;
  *n_types = qd_thunar_types[0] ? G_N_ELEMENTS(qd_thunar_types) : 0;
}
