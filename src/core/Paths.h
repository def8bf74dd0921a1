// Small path operations on game paths. Game paths are CP932 bytes with '\'
// or '/' separators; a 0x5C byte that is the second byte of a double-byte
// character is never a separator. Paths typed on this machine's command
// line are UTF-8: pass PathCode::Utf8 for those.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ulv {

enum class PathCode { Cp932, Utf8 };

// Position of the last separator, or npos.
size_t LastSeparator(std::string_view path, PathCode code = PathCode::Cp932);
// Position of the "." that starts the extension: only a "." after the last
// separator counts. npos when there is none.
size_t ExtensionDot(std::string_view path, PathCode code = PathCode::Cp932);

// Replaces everything after the extension dot with `ext`, or removes the dot
// and the rest when `ext` is nullopt. False (dst = path) when there is no dot.
bool ReplaceExtension(std::string& dst, std::string_view path, std::optional<std::string_view> ext,
                      PathCode code = PathCode::Cp932);
std::string RemoveExtension(std::string_view path, PathCode code = PathCode::Cp932);
std::string ExtensionOf(std::string_view path, PathCode code = PathCode::Cp932);
// "name (n).ext"
std::string NumberedCopyName(std::string_view path, int n, PathCode code = PathCode::Cp932);
// The part after the last separator.
std::string FileNameOnly(std::string_view path, PathCode code = PathCode::Cp932);

// A relative path made absolute against the current folder (local paths).
std::string MakeAbsolute(const std::string& path);
// An absolute path made relative to the current folder (local paths).
std::string MakeRelative(const std::string& path);

// The newest numbered version of a file: the extension is replaced with
// `ext`, then "<path>_999" down to "<path>_000" are tried and the first that
// exists is the answer. A game path (Cp932) is found through the path
// resolver; a local path as it stands.
std::optional<std::string> NewestVersion(std::string_view path, std::string_view ext,
                                         PathCode code = PathCode::Cp932);

}  // namespace ulv
