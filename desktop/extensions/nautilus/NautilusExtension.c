/* Nautilus's extension: "Remove Now (Quelldrop)" at the top level of a
 * selection's context menu. Nautilus asks for file items on selected
 * entries only (the background has its own call, not implemented here);
 * it asks in the Trash too, with trash: URIs, which the shared decision
 * turns down. */
#include "Launch.h"

#include <gmodule.h>

#include <nautilus-extension.h>

typedef struct {
  GObject parent;
} QdNautilusProvider;
typedef struct {
  GObjectClass parent;
} QdNautilusProviderClass;

static void qd_nautilus_menu_provider_init(NautilusMenuProviderInterface *iface);
G_DEFINE_DYNAMIC_TYPE_EXTENDED(QdNautilusProvider, qd_nautilus_provider,
                               G_TYPE_OBJECT, 0,
                               G_IMPLEMENT_INTERFACE_DYNAMIC(
                                   NAUTILUS_TYPE_MENU_PROVIDER,
                                   qd_nautilus_menu_provider_init))

static void qd_nautilus_provider_class_init(QdNautilusProviderClass *klass) {
  (void)klass;
}
static void qd_nautilus_provider_class_finalize(QdNautilusProviderClass *klass) {
  (void)klass;
}
static void qd_nautilus_provider_init(QdNautilusProvider *self) { (void)self; }

static char *uri_of(gpointer file) {
  return nautilus_file_info_get_uri(NAUTILUS_FILE_INFO(file));
}
static gboolean is_folder(gpointer file) {
  return nautilus_file_info_is_directory(NAUTILUS_FILE_INFO(file));
}

static GList *qd_nautilus_file_items(NautilusMenuProvider *provider,
                                     GList *files) {
  (void)provider;
  char **uris = qd_offered_uris(files, uri_of, is_folder);
  if (uris == NULL)
    return NULL;
  NautilusMenuItem *item =
      nautilus_menu_item_new(QD_ITEM_NAME, QD_TEXT(QD_ITEM_LABEL),
                      QD_TEXT(QD_ITEM_TIP), QD_ITEM_ICON);
  qd_launch_on_activate(G_OBJECT(item), uris);
  g_strfreev(uris);
  return g_list_append(NULL, item);
}

static void qd_nautilus_menu_provider_init(NautilusMenuProviderInterface *iface) {
  iface->get_file_items = qd_nautilus_file_items;
}

static GType qd_nautilus_types[1];

G_MODULE_EXPORT void nautilus_module_initialize(GTypeModule *module) {
  qd_bind_texts();
  qd_nautilus_provider_register_type(module);
  qd_nautilus_types[0] = qd_nautilus_provider_get_type();
}

G_MODULE_EXPORT void nautilus_module_shutdown(void) {}

G_MODULE_EXPORT void nautilus_module_list_types(const GType **types, int *num_types) {
  *types = qd_nautilus_types;
  *num_types = G_N_ELEMENTS(qd_nautilus_types);
}
