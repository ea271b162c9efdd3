/* Caja's module: "Remove Now (Quelldrop)" in the context menu of a
 * selection. Caja asks a menu provider for file items only for selected
 * entries (the background has a call of its own, not implemented here),
 * so a lone selected folder is offered; the Trash and remote places are
 * left out by the shared decision. */
#include "Launch.h"

#include <gmodule.h>

#include <libcaja-extension/caja-extension-types.h>
#include <libcaja-extension/caja-file-info.h>
#include <libcaja-extension/caja-menu-provider.h>

typedef struct {
  GObject parent;
} QdCajaProvider;
typedef struct {
  GObjectClass parent;
} QdCajaProviderClass;

static void qd_caja_menu_provider_init(CajaMenuProviderIface *iface);
G_DEFINE_DYNAMIC_TYPE_EXTENDED(QdCajaProvider, qd_caja_provider,
                               G_TYPE_OBJECT, 0,
                               G_IMPLEMENT_INTERFACE_DYNAMIC(
                                   CAJA_TYPE_MENU_PROVIDER,
                                   qd_caja_menu_provider_init))

static void qd_caja_provider_class_init(QdCajaProviderClass *klass) {
  (void)klass;
}
static void qd_caja_provider_class_finalize(QdCajaProviderClass *klass) {
  (void)klass;
}
static void qd_caja_provider_init(QdCajaProvider *self) { (void)self; }

static char *uri_of(gpointer file) {
  return caja_file_info_get_uri(CAJA_FILE_INFO(file));
}
static gboolean is_folder(gpointer file) {
  return caja_file_info_is_directory(CAJA_FILE_INFO(file));
}

static GList *qd_caja_file_items(CajaMenuProvider *provider,
                                 GtkWidget *window, GList *files) {
  (void)provider;
  (void)window;
  char **uris = qd_offered_uris(files, uri_of, is_folder);
  if (uris == NULL)
    return NULL;
  CajaMenuItem *item =
      caja_menu_item_new(QD_ITEM_NAME, QD_TEXT(QD_ITEM_LABEL),
                      QD_TEXT(QD_ITEM_TIP), QD_ITEM_ICON);
  qd_launch_on_activate(G_OBJECT(item), uris);
  g_strfreev(uris);
  return g_list_append(NULL, item);
}

static void qd_caja_menu_provider_init(CajaMenuProviderIface *iface) {
  iface->get_file_items = qd_caja_file_items;
}

static GType qd_caja_types[1];

G_MODULE_EXPORT void caja_module_initialize(GTypeModule *module) {
  qd_bind_texts();
  qd_caja_provider_register_type(module);
  qd_caja_types[0] = qd_caja_provider_get_type();
}

G_MODULE_EXPORT void caja_module_shutdown(void) {}

G_MODULE_EXPORT void caja_module_list_types(const GType **types, int *num_types) {
  *types = qd_caja_types;
  *num_types = G_N_ELEMENTS(qd_caja_types);
}
