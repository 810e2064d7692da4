// The page's files, built into the host: the page, its script and style,
// and the terminal (xterm.js) from the npm packages pinned beside them.
// They are served from this table only, so no request names a file on disk.
#pragma once

#include <cstddef>
#include <string_view>

namespace serve {

struct WebAsset {
  std::string_view path;  // as requested: "/", "/app.js"
  std::string_view contentType;
  std::string_view body;
};

// Made at build time from the files (embed_web_assets).
extern const WebAsset kWebAssets[];
extern const std::size_t kWebAssetCount;

const WebAsset* findWebAsset(std::string_view path);

}  // namespace serve
