/* A stand-in for a second soffice starting at the same moment on a machine
 * where soffice never ran: whenever this process makes the folder
 * uno_packages in the shared extension cache named by QUORVEL_RACED_CACHE,
 * the other process has just made it. The folder is made, and mkdir
 * reports EEXIST, as it does to the loser of that race. Loaded with
 * LD_PRELOAD. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

int mkdir(const char* path, mode_t mode) {
  static int (*real_mkdir)(const char*, mode_t);
  if (!real_mkdir) real_mkdir = (int (*)(const char*, mode_t))dlsym(RTLD_NEXT, "mkdir");
  const char* cache = getenv("QUORVEL_RACED_CACHE");
  char raced[4096];
  if (cache && snprintf(raced, sizeof raced, "%s/uno_packages", cache) < (int)sizeof raced &&
      strcmp(path, raced) == 0) {
    real_mkdir(path, mode);
    errno = EEXIST;
    return -1;
  }
  return real_mkdir(path, mode);
}
