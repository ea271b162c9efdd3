#include "Offer.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

qd_view_answer qd_view_selection_only(const char *uri, void *context) {
  (void)uri;
  (void)context;
  return QD_VIEW_NOT_OPEN;
}

int qd_uri_is_local(const char *uri) {
  if (uri == NULL || strncasecmp(uri, "file:", 5) != 0)
    return 0;
  const char *rest = uri + 5;
  if (strncmp(rest, "//", 2) != 0)
    return rest[0] == '/';  /* file:/path, as some toolkits write it */
  rest += 2;
  if (strncasecmp(rest, "localhost/", 10) == 0)
    rest += 9;
  return rest[0] == '/';
}

/* The path part of a local URI is just "/": the root folder, which
 * quelldrop refuses anyway, so it is never offered. */
static int names_root(const char *uri, size_t length) {
  size_t i = length;
  while (i > 0 && uri[i - 1] == '/')
    i--;
  /* What is left is "file:", "file://" or "file://localhost". */
  return i == 5 || i == 7 ||
         (i == 16 && strncasecmp(uri + 7, "localhost", 9) == 0);
}

int qd_offer(const qd_menu_entry *entries, size_t count,
             qd_view_question ask, void *context) {
  if (entries == NULL || count == 0)
    return 0;
  for (size_t i = 0; i < count; i++)
    if (!qd_uri_is_local(entries[i].uri))
      return 0;
  if (count > 1 || !entries[0].is_folder)
    return 1;

  size_t length = strlen(entries[0].uri);
  if (names_root(entries[0].uri, length) || ask == NULL)
    return 0;
  while (length > 0 && entries[0].uri[length - 1] == '/')
    length--;
  char *bare = malloc(length + 1);
  if (bare == NULL)
    return 0;
  memcpy(bare, entries[0].uri, length);
  bare[length] = '\0';
  qd_view_answer answer = ask(bare, context);
  free(bare);
  return answer == QD_VIEW_NOT_OPEN;
}
