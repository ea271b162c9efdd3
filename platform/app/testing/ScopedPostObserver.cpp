/*
 * Swaps the post observer on construction and restores the previous one on destruction.
 */
#include "ScopedPostObserver.h"

#include "app/PostObserver.h"

namespace BPrivate {

ScopedPostObserver::ScopedPostObserver(PostObserver observer)
    : fPrevious(SetPostObserver(observer)) {}

ScopedPostObserver::~ScopedPostObserver() { SetPostObserver(fPrevious); }

}  // namespace BPrivate
