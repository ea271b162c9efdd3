/* A library with none of the symbols or versions of the one whose name it
   is given (libc.so.6, libstdc++.so.6, ...): a program that loads it from
   the folder it was started in fails to start. */
int qd_planted_library;
