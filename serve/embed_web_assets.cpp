// Build tool: writes a C++ file that holds the page's files as the table
// of web_assets.h.
//   embed_web_assets OUTPUT PATH=CONTENT-TYPE=FILE...
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

// Turns files into C++ source: one byte array for each file, then a table whose rows point at the
// arrays. Arrays go straight to out while the rows gather in table, because the rows must follow
// all the arrays. The output file is opened only after every input has been read, so a bad
// argument or a missing file leaves an earlier output as it was.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: embed_web_assets OUTPUT PATH=CONTENT-TYPE=FILE...\n", stderr);
    return 2;
  }
  std::ostringstream out;
  out << "// Made by embed_web_assets from the page's files; not to be edited.\n"
         "#include \"web_assets.h\"\n\nnamespace serve {\nnamespace {\n";
  std::ostringstream table;
  int count = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string entry = argv[i];
    const std::size_t first = entry.find('=');
    // Only the first two '=' split the entry, so FILE may contain more: "/=text/html=a=b.html"
    // gives "/", "text/html" and "a=b.html".
    const std::size_t second = first == std::string::npos ? first : entry.find('=', first + 1);
    if (second == std::string::npos) {
      std::fprintf(stderr, "embed_web_assets: not PATH=CONTENT-TYPE=FILE: %s\n", entry.c_str());
      return 2;
    }
    const std::string file = entry.substr(second + 1);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "embed_web_assets: cannot read %s\n", file.c_str());
      return 1;
    }
    const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out << "const unsigned char kFile" << count << "[] = {";
    for (std::size_t b = 0; b < body.size(); ++b) {
      if (b % 24 == 0) out << "\n";
      // Without the unsigned char step, a byte such as 0xC3 could print as -61 instead of 195.
      out << static_cast<unsigned>(static_cast<unsigned char>(body[b])) << ",";
    }
    // The closing 0 gives an empty file a valid array; body.size() leaves it out.
    out << "0};\n";
    // Every file of the page is text in UTF-8.
    table << "    {\"" << entry.substr(0, first) << "\", \"" << entry.substr(first + 1, second - first - 1)
          << "; charset=utf-8\", {reinterpret_cast<const char*>(kFile" << count << "), " << body.size() << "}},\n";
    ++count;
  }
  out << "}  // namespace\n\nconst WebAsset kWebAssets[] = {\n" << table.str() << "};\nconst std::size_t kWebAssetCount = "
      << count << ";\n\n}  // namespace serve\n";
  std::ofstream written(argv[1], std::ios::binary);
  written << out.str();
  return written ? 0 : 1;
}
