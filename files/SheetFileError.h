// The error of every sheet file reader and writer: a file that is not what it
// claims to be, is damaged or too large, or cannot be read or written. The
// message names the file's place (byte offset, line and column, cell or part).
#pragma once

#include "platform/runtime/Exceptions.h"

namespace tavo {

TAVO_DECLARE_EXCEPTION(ESheetFileError, Exception);

}  // namespace tavo
