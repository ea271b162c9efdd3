# cmake -DFILE=... -DOLD=... -DNEW=... -P ChangeRunpath.cmake: replaces
# FILE's RUNPATH OLD with NEW, which is no longer than OLD.
file(RPATH_CHANGE FILE "${FILE}" OLD_RPATH "${OLD}" NEW_RPATH "${NEW}")
