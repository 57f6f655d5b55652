#include "tools/include_layers.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <utility>

#include "tools/layer_table.h"

namespace tools {

namespace {

namespace fs = std::filesystem;

// Helpers of the tests, in no layer of their own.
const char kTestHelpersFolder[] = "testing";

const int kNoLayer = -1;

// The folders of each layer of the build's table, lowest first.
const std::vector<std::vector<std::string>>& Layers() {
  static const std::vector<std::vector<std::string>> layers = [] {
    std::vector<std::vector<std::string>> result;
    for (const std::string& entry : LayerTable()) {
      std::vector<std::string> folders;
      std::string::size_type start = 0;
      for (std::string::size_type comma; (comma = entry.find(',', start)) != std::string::npos;
           start = comma + 1)
        folders.push_back(entry.substr(start, comma - start));
      folders.push_back(entry.substr(start));
      result.push_back(folders);
    }
    return result;
  }();
  return layers;
}

int LayerOfFolder(const std::string& folder) {
  const auto& layers = Layers();
  for (size_t layer = 0; layer < layers.size(); ++layer) {
    for (const std::string& name : layers[layer]) {
      if (folder == name) return static_cast<int>(layer);
    }
  }
  return kNoLayer;
}

// "http/utils/tools", say.
std::string LayerName(int layer) {
  std::string name;
  for (const std::string& folder : Layers().at(layer)) name += (name.empty() ? "" : "/") + folder;
  return name;
}

struct Include {
  int line;
  std::string text;
};

struct SourceFile {
  std::vector<Include> includes;
  // For a file under src/<folder>/: that folder; else empty.
  std::string folder;
  // The layer the folder gives, or kNoLayer for a helper.
  int layer = kNoLayer;
};

class Tree {
 public:
  // Includes are resolved against `root` made absolute, so that a path
  // climbing out of the tree and back in still names the file.
  explicit Tree(const fs::path& root) : root_(AbsoluteFolder(root)) {}

  void Read() {
    // Both forms: a project header named in <...> is found on the include
    // path all the same.
    static const std::regex kIncludeLine(R"re(^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>))re");
    for (const char* top : {"src", "tests", "bench"}) {
      std::error_code error;
      if (!fs::is_directory(root_ / top, error)) continue;
      for (fs::recursive_directory_iterator it(root_ / top, error), end; !error && it != end;
           it.increment(error)) {
        const fs::path& path = it->path();
        if (!it->is_regular_file(error) || (path.extension() != ".h" && path.extension() != ".cc"))
          continue;
        const std::string relative = path.lexically_relative(root_).generic_string();
        SourceFile& file = files_[relative];
        std::ifstream in(path);
        std::string text;
        for (int line = 1; std::getline(in, text); ++line) {
          std::smatch match;
          if (std::regex_search(text, match, kIncludeLine))
            file.includes.push_back({line, match[1].matched ? match[1] : match[2]});
        }
        PlaceInLayer(relative, &file);
      }
    }
  }

  // The file an include names, as the compiler finds it (beside the
  // including file, then under src/ or tests/), however the path is spelled
  // ("./", "//", "..", absolute); empty for a file outside the tree (a
  // library's header).
  std::string Resolve(const std::string& from, const std::string& text) const {
    for (const fs::path& folder : {fs::path(from).parent_path(), fs::path("src"), fs::path("tests")}) {
      const fs::path candidate = (root_ / folder / text).lexically_normal().lexically_relative(root_);
      auto found = files_.find(candidate.generic_string());
      if (found != files_.end()) return found->first;
    }
    return std::string();
  }

  // A file's layer; a helper's is the highest of what it includes, and
  // `through` names the include that sets it.
  int EffectiveLayer(const std::string& path, std::string* through) {
    const SourceFile& file = files_.at(path);
    if (file.layer != kNoLayer || !file.folder.empty()) return file.layer;
    auto known = helper_layers_.find(path);
    if (known != helper_layers_.end()) {
      *through = known->second.second;
      return known->second.first;
    }
    // Provisional while its includes are followed, so that a circle ends.
    helper_layers_[path] = {kNoLayer, std::string()};
    int highest = kNoLayer;
    std::string highest_through;
    for (const Include& include : file.includes) {
      const std::string target = Resolve(path, include.text);
      if (target.empty()) continue;
      std::string unused;
      int layer = EffectiveLayer(target, &unused);
      if (layer > highest) {
        highest = layer;
        highest_through = include.text;
      }
    }
    helper_layers_[path] = {highest, highest_through};
    *through = highest_through;
    return highest;
  }

  void Check(std::vector<std::string>* problems, IncludeCounts* counts) {
    std::set<std::string> reported_folders;
    counts->files = static_cast<int>(files_.size());
    for (const auto& [path, file] : files_) {
      if (!file.folder.empty() && file.layer == kNoLayer) {
        if (reported_folders.insert(file.folder).second)
          problems->push_back("src/" + file.folder + ": a folder that has no layer");
        continue;
      }
      if (file.layer == kNoLayer) continue;
      counts->includes += static_cast<int>(file.includes.size());
      for (const Include& include : file.includes) {
        const std::string target = Resolve(path, include.text);
        if (target.empty()) continue;
        std::string through;
        const int layer = EffectiveLayer(target, &through);
        if (layer <= file.layer) continue;
        std::string problem = path + ":" + std::to_string(include.line) + ": includes " +
                              include.text + " (layer " + LayerName(layer);
        if (!through.empty()) problem += ", through " + through;
        problems->push_back(problem + ") above its own layer " + LayerName(file.layer));
      }
    }
    FindFolderCircles(problems);
  }

 private:
  // `root` absolute, with nothing to normalise and no separator at its end.
  static fs::path AbsoluteFolder(const fs::path& root) {
    std::error_code error;
    fs::path absolute = fs::absolute(root, error);
    if (error) absolute = root;
    absolute = absolute.lexically_normal();
    if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
    return absolute;
  }

  // A file under src/<folder>/ takes the folder's layer.
  static void PlaceInLayer(const std::string& relative, SourceFile* file) {
    std::vector<std::string> parts;
    for (const fs::path& part : fs::path(relative)) parts.push_back(part.string());
    if (parts.size() < 3 || parts[0] != "src" || parts[1] == kTestHelpersFolder) return;
    file->folder = parts[1];
    file->layer = LayerOfFolder(file->folder);
  }

  // Folders of one layer may include each other one way; both ways would
  // make them one room in two folders. Appends one line for each set of
  // folders that reach each other, naming one circle and an include for
  // each of its steps.
  void FindFolderCircles(std::vector<std::string>* problems) const {
    // Folder -> folder it includes -> the first include that does.
    std::map<std::string, std::map<std::string, std::string>> edges;
    for (const auto& [path, file] : files_) {
      if (file.layer == kNoLayer) continue;
      for (const Include& include : file.includes) {
        const std::string target = Resolve(path, include.text);
        if (target.empty()) continue;
        const SourceFile& to = files_.at(target);
        if (to.layer == kNoLayer || to.folder == file.folder) continue;
        edges[file.folder].emplace(to.folder, path + ":" + std::to_string(include.line) +
                                                  " includes " + include.text);
      }
    }
    std::set<std::string> reported;
    for (const auto& start : edges) {
      const std::string& folder = start.first;
      if (reported.count(folder)) continue;
      // The shortest way back to `folder`, breadth first.
      std::map<std::string, std::string> came_from;
      std::vector<std::string> queue = {folder};
      bool closed = false;
      for (size_t i = 0; i < queue.size() && !closed; ++i) {
        auto out = edges.find(queue[i]);
        if (out == edges.end()) continue;
        for (const auto& next : out->second) {
          if (next.first == folder) {
            came_from[folder] = queue[i];
            closed = true;
            break;
          }
          if (came_from.emplace(next.first, queue[i]).second) queue.push_back(next.first);
        }
      }
      if (!closed) continue;
      std::vector<std::string> circle = {folder};
      for (std::string at = came_from[folder]; at != folder; at = came_from[at])
        circle.insert(circle.begin() + 1, at);
      std::string names = "src/" + folder;
      std::string steps;
      for (size_t i = 0; i < circle.size(); ++i) {
        const std::string& next = circle[(i + 1) % circle.size()];
        names += " -> src/" + next;
        steps += (steps.empty() ? "" : "; ") + edges.at(circle[i]).at(next);
        reported.insert(circle[i]);
      }
      problems->push_back("a circle across folders: " + names + " (" + steps + ")");
    }
  }

  const fs::path root_;
  std::map<std::string, SourceFile> files_;
  // A helper's layer and the include that sets it.
  std::map<std::string, std::pair<int, std::string>> helper_layers_;
};

}  // namespace

bool FindUpwardIncludes(const std::string& root, std::vector<std::string>* problems,
                        IncludeCounts* counts) {
  std::error_code error;
  if (!fs::is_directory(fs::path(root) / "src", error)) {
    problems->push_back(root + ": no src folder");
    return false;
  }
  IncludeCounts unused;
  Tree tree(root);
  tree.Read();
  tree.Check(problems, counts ? counts : &unused);
  return true;
}

}  // namespace tools
