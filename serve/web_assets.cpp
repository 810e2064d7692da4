// Finding a file of the page.
#include "web_assets.h"

namespace serve {

const WebAsset* findWebAsset(std::string_view path) {
  for (std::size_t i = 0; i < kWebAssetCount; ++i) {
    if (kWebAssets[i].path == path) return &kWebAssets[i];
  }
  return nullptr;
}

}  // namespace serve
