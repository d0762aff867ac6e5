// Writing a file so that a failure half way loses nothing: the bytes go to a new
// file beside the target, are flushed to the disk and only then renamed over it.
#pragma once

#include <string>
#include <string_view>

namespace tavo {

// Raises ESheetFileError naming Path when any step fails; the temporary file is
// removed then and the old file, if any, is left as it was. The new file keeps
// the old one's permission bits (new files get 0666 less the umask).
void ReplaceFileContents(const std::string& Path, std::string_view Bytes);
// The whole content of a file; raises ESheetFileError naming Path.
std::string ReadFileContents(const std::string& Path);

}  // namespace tavo
