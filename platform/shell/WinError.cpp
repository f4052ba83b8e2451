/*
 * Keeps a separate last-error code for each thread, starting at ERROR_SUCCESS, and turns errno
 * values into Chinese messages, with strerror's text for codes not listed.
 */
#include "shell/WinError.h"

#include "shell/ShellApi.h"

#include <cerrno>
#include <cstring>

namespace {
thread_local DWORD lastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) { lastError = code; }

String ErrnoText(int code) {
  switch (code) {
    case ENOSPC:
    case EDQUOT: return "磁盘空间不足";
    case EACCES:
    case EPERM: return "没有权限";
    case EROFS: return "磁盘为只读";
    case ENOENT: return "文件或文件夹不存在";
    case ENOTDIR: return "路径中有一项不是文件夹";
    case EBUSY:
    case ETXTBSY: return "文件正在被使用";
    default: return std::strerror(code);
  }
}
