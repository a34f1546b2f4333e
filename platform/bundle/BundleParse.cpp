/*
 * Turns the bytes of a binary glTF file into a ParsedBundle of plain data. ParseBundle drives it:
 * the container is checked, the document adjusted where its compression needs that, tinygltf reads
 * it into a model, meshopt views are decoded, and converters then take the model apart. Vertex
 * data passes through OpenAccessor, which checks ranges before Component or ReadIndices touches a
 * byte. An unreadable document ends the parse with an error, while a bad primitive, image or
 * stream costs a warning. Parts refer to each other by the file's own indices, so the output lists
 * keep the file's order.
 */
#include "platform/bundle/BundleParse.h"

#include <draco/compression/decode.h>
#include <meshoptimizer.h>
#include <tiny_gltf.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>

#include "platform/render/Texture.h"

namespace engine {

namespace {

constexpr uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr uint32_t kChunkJson = 0x4E4F534A;
constexpr uint32_t kChunkBin = 0x004E4942;
// Shared by both hand-written scanners: CheckContainer accepts 256 open levels and refuses the
// 257th, and HideDracoIndices stops its scan at the same limit.
constexpr int kMaxJsonDepth = 256;

// Builds a little-endian value byte by byte, so the result depends neither on the host's byte
// order nor on the alignment of p. Bytes 67 6C 54 46 give 0x46546C67. The caller must know that
// four bytes are readable.
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Checks the container before the JSON reader sees it: header, chunk sizes, nesting depth.
bool CheckContainer(const uint8_t* data, size_t size, std::string& error) {
  // Twenty bytes are the 12-byte file header plus the 8-byte header of the first chunk. Past this
  // point every fixed offset up to data + 16 can be read without another test.
  if (size < 20) {
    error = "file too short for a binary glTF header";
    return false;
  }
  if (ReadU32(data) != kGlbMagic) {
    error = "not a binary glTF file";
    return false;
  }
  if (ReadU32(data + 4) != 2) {
    error = "unsupported binary glTF version " + std::to_string(ReadU32(data + 4));
    return false;
  }
  // Lengths are widened to 64 bits so that the sums below cannot wrap. A JSON length of 0xFFFFFFFF
  // plus 20 would come out as 19 in 32 bits and pass the comparison with total.
  const uint64_t total = ReadU32(data + 8);
  // Only a declared length beyond the real size is refused. Bytes after the declared end are
  // tolerated, because ParseBundle hands the reader the declared length and not the size of the
  // file.
  if (total > size || total < 20) {
    error =
        "declared length " + std::to_string(total) + " does not match the file's " + std::to_string(size) + " bytes";
    return false;
  }
  const uint64_t jsonLength = ReadU32(data + 12);
  if (ReadU32(data + 16) != kChunkJson || 20 + jsonLength > total || jsonLength == 0) {
    error = "first chunk is not a complete JSON chunk";
    return false;
  }
  uint64_t next = 20 + jsonLength;
  // The binary chunk is optional: a file that ends with its JSON chunk has next == total and skips
  // these checks.
  if (next < total) {
    // The chunk header itself must fit before its two fields are read.
    if (next + 8 > total) {
      error = "truncated binary chunk header";
      return false;
    }
    const uint64_t binLength = ReadU32(data + next);
    if (ReadU32(data + next + 4) != kChunkBin || next + 8 + binLength > total) {
      error = "binary chunk is truncated or of an unknown type";
      return false;
    }
  }
  // Deeply nested JSON would recurse the document reader: refuse it up front.
  int depth = 0;
  // Brackets inside strings must not count towards the depth, so the scan tracks string state. In
  // "a\"{" the escaped quote does not end the string, and the brace after it is ignored.
  bool inString = false, escaped = false;
  for (const uint8_t* p = data + 20; p < data + 20 + jsonLength; ++p) {
    const char c = static_cast<char>(*p);
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '{' || c == '[') {
      if (++depth > kMaxJsonDepth) {
        error = "JSON nested too deeply";
        return false;
      }
    } else if (c == '}' || c == ']') {
      // The depth may fall below zero when closing brackets outnumber opening ones. That is not
      // reported here: this pass bounds nesting and leaves the syntax to the reader.
      --depth;
    }
  }
  return true;
}

// Two compressions need the document adjusted before the glTF reader sees it. Draco-compressed
// primitives keep their indices in the compressed data and their index accessor has no buffer
// view, which the reader refuses: those index references are dropped (the decoder supplies the
// indices). Meshopt fallback buffers hold no data in the file: they are declared one byte long
// (their views are replaced by the decoded data afterwards). Other files are passed as they are.
// Draco primitives' "indices" keys renamed in place to a name the reader ignores ("indice_", of the
// same length, so the file keeps its layout): one pass over the text instead of a JSON round trip.
// The decoder supplies those primitives' indices. False when nothing was renamed.
bool HideDracoIndices(char* json, size_t length) {
  constexpr size_t kNone = std::numeric_limits<size_t>::max();
  struct Level {
    bool object = false;
    // True where the next string in an object is a key: at its start and after each comma. It is
    // what tells keys from string values.
    bool expectKey = true;
    bool draco = false;  // has extensions.KHR_draco_mesh_compression
    std::string_view key;
    // Offsets of the opening quote of the latest key and of the "indices" key, or kNone while
    // there is none. Offsets are enough because the rename never moves any text.
    size_t keyAt = kNone, indicesAt = kNone;
  };
  std::vector<Level> stack;
  bool changed = false;
  for (size_t i = 0; i < length;) {
    const char c = json[i];
    if (c == '"') {
      const size_t start = i++;
      while (i < length && json[i] != '"') i += json[i] == '\\' ? 2 : 1;
      if (i >= length) return changed;
      const std::string_view text(json + start + 1, i - start - 1);
      ++i;
      // A string that arrives while a key is expected is a key; any other string is a value and is
      // passed over.
      if (!stack.empty() && stack.back().object && stack.back().expectKey) {
        Level& top = stack.back();
        top.key = text;
        top.keyAt = start;
        top.expectKey = false;
        // The mark goes one level up. While this key is read the top of the stack is the
        // "extensions" object, and the level below it is the primitive that owns the extension.
        // Requiring the parent's key to be "extensions" keeps the same name elsewhere from marking
        // an object.
        if (text == "KHR_draco_mesh_compression" && stack.size() >= 2 && stack[stack.size() - 2].object &&
            stack[stack.size() - 2].key == "extensions")
          stack[stack.size() - 2].draco = true;
      }
      continue;
    }
    if (c == '{' || c == '[') {
      // Stopping early returns what has been done so far: renames already made stay in the text,
      // and the result still tells whether there were any.
      if (stack.size() >= static_cast<size_t>(kMaxJsonDepth)) return changed;
      stack.push_back({});
      stack.back().object = c == '{';
    } else if (c == '}' || c == ']') {
      if (stack.empty()) return changed;
      const Level top = stack.back();
      stack.pop_back();
      // Nine bytes are the seven letters of indices and their two quotes. The replacement has the
      // same nine, so chunk lengths and later offsets stay valid, and the write lands behind the
      // scan position.
      if (top.object && top.draco && top.indicesAt != kNone && top.indicesAt + 9 <= length &&
          std::string_view(json + top.indicesAt, 9) == "\"indices\"") {
        std::memcpy(json + top.indicesAt, "\"indice_\"", 9);
        changed = true;
      }
    } else if (c == ',') {
      if (!stack.empty() && stack.back().object) stack.back().expectKey = true;
    } else if ((c >= '0' && c <= '9') && !stack.empty() && stack.back().object && !stack.back().expectKey &&
               stack.back().key == "indices" && stack.back().indicesAt == kNone) {
      stack.back().indicesAt = stack.back().keyAt;
    }
    ++i;
  }
  return changed;
}

// Returns true when out holds a complete replacement file, and false when the caller should read
// the original bytes, whatever out contains then. CheckContainer must have passed, as the chunk
// lengths are used here without being checked again.
bool AdjustForCompression(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  const uint32_t jsonLength = ReadU32(data + 12);
  const std::string_view text(reinterpret_cast<const char*>(data + 20), jsonLength);
  // A plain text search is a cheap filter that spares most files any further work. The name may
  // also occur in some unrelated string, so a hit only leads to the closer look below.
  const bool draco = text.find("KHR_draco_mesh_compression") != std::string_view::npos;
  const bool meshopt = text.find("EXT_meshopt_compression") != std::string_view::npos;
  if (!draco && !meshopt) return false;
  if (!meshopt) {
    // Draco alone: the file as it is, its primitives' index references renamed.
    const size_t total = std::min<size_t>(size, ReadU32(data + 8));
    out.assign(data, data + total);
    return HideDracoIndices(reinterpret_cast<char*>(out.data() + 20), jsonLength);
  }
  // With exceptions turned off here, bad JSON gives a discarded value; the original bytes then go
  // to the reader, which reports the error. Later calls such as value() and dump() can still
  // throw, on a "fallback" that is no boolean or on invalid UTF-8, and ParseBundle catches that
  // around this call.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  bool changed = false;
  if (auto buffers = doc.find("buffers"); buffers != doc.end() && buffers->is_array()) {
    for (auto& b : *buffers) {
      // A buffer with a "uri" carries its own data, so only buffers without one are considered as
      // fallbacks.
      if (!b.is_object() || b.contains("uri") || !b.contains("extensions") || !b["extensions"].is_object()) continue;
      const auto ext = b["extensions"].find("EXT_meshopt_compression");
      if (ext == b["extensions"].end() || !ext->is_object() || !ext->value("fallback", false)) continue;
      b["byteLength"] = 1;
      changed = true;
    }
  }
  const auto accessors = doc.find("accessors");
  const auto meshes = doc.find("meshes");
  // Both arms of the conditional in the loop below must be lvalues of one type. The empty array
  // stands in when accessors or meshes are missing, and the loop then runs zero times.
  nlohmann::json none = nlohmann::json::array();
  const bool both = accessors != doc.end() && accessors->is_array() && meshes != doc.end() && meshes->is_array();
  for (auto& mesh : both ? *meshes : none) {
    if (!mesh.is_object() || !mesh.contains("primitives") || !mesh["primitives"].is_array()) continue;
    for (auto& prim : mesh["primitives"]) {
      if (!prim.is_object() || !prim.contains("extensions") || !prim["extensions"].is_object() ||
          !prim["extensions"].contains("KHR_draco_mesh_compression") || !prim.contains("indices") ||
          !prim["indices"].is_number_unsigned())
        continue;
      const size_t index = prim["indices"].get<size_t>();
      // Here the accessor can be looked at, so the reference is dropped only where the accessor
      // has no buffer view. One that has a view stays, as the reader accepts it.
      if (index < accessors->size() && (*accessors)[index].is_object() && !(*accessors)[index].contains("bufferView")) {
        prim.erase("indices");
        changed = true;
      }
    }
  }
  if (!changed) return false;
  std::string json = doc.dump();
  while (json.size() % 4) json.push_back(' ');
  const uint64_t binStart = 20 + static_cast<uint64_t>(jsonLength);
  const uint32_t total = ReadU32(data + 8);
  // The rest is the binary chunk with its own header, copied unchanged behind the new JSON. Only
  // the JSON length and the total length differ in the new header.
  const size_t rest = total > binStart ? static_cast<size_t>(total - binStart) : 0;
  if (rest > size - binStart) return false;
  out.clear();
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  u32(kGlbMagic);
  u32(2);
  u32(static_cast<uint32_t>(20 + json.size() + rest));
  u32(static_cast<uint32_t>(json.size()));
  u32(kChunkJson);
  out.insert(out.end(), json.begin(), json.end());
  out.insert(out.end(), data + binStart, data + binStart + rest);
  return true;
}

// Images stay encoded while the document is read; they are decoded afterwards. `model` is the
// model being read: the reader hands an image's buffer view over without checking that the view
// lies inside its buffer, so that is checked here before a byte is read.
bool KeepImageBytes(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                    const unsigned char* bytes, int size, void* model) {
  if (!image || !bytes || size <= 0) return false;
  // The check applies to images stored in a buffer view. One embedded in the document itself has a
  // negative bufferView, and its bytes come from the reader's own decoding.
  if (const auto* m = static_cast<const tinygltf::Model*>(model); m && image->bufferView >= 0) {
    const size_t v = static_cast<size_t>(image->bufferView);
    const tinygltf::BufferView* view = v < m->bufferViews.size() ? &m->bufferViews[v] : nullptr;
    const tinygltf::Buffer* buffer = view && view->buffer >= 0 && static_cast<size_t>(view->buffer) < m->buffers.size()
                                         ? &m->buffers[static_cast<size_t>(view->buffer)]
                                         : nullptr;
    // The length is compared with what remains after the offset instead of adding the two, since a
    // huge offset plus a length could wrap and look small.
    if (!buffer || view->byteOffset > buffer->data.size() ||
        view->byteLength > buffer->data.size() - view->byteOffset) {
      if (err) *err += "image[" + std::to_string(index) + "] lies outside its buffer\n";
      return false;
    }
  }
  image->image.assign(bytes, bytes + size);
  image->width = 0;
  image->height = 0;
  image->component = 0;
  return true;
}

// A bundle is one self-contained file: references to outside files are not followed.
bool NoFileExists(const std::string&, void*) { return false; }
// The path goes back unchanged, so no variable or home directory is expanded in a name taken from
// the file.
std::string NoExpand(const std::string& path, void*) { return path; }
bool NoRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
  if (err) *err += "external file '" + path + "' is not read from a bundle\n";
  return false;
}
bool NoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// ---- accessors -------------------------------------------------------------------------------

struct View {
  const uint8_t* base = nullptr;
  size_t stride = 0;
  size_t count = 0;
  int componentType = 0;
  int components = 0;
  bool normalized = false;
  std::shared_ptr<std::vector<uint8_t>> owned;  // dense copy: sparse accessors, ones without a view
};

// The bytes of a buffer view, checked against its buffer.
bool ViewBytes(const tinygltf::Model& m, int viewIndex, const uint8_t*& start, uint64_t& length, int& byteStride,
               std::string& why) {
  if (viewIndex < 0 || static_cast<size_t>(viewIndex) >= m.bufferViews.size()) {
    why = "buffer view " + std::to_string(viewIndex) + " does not exist";
    return false;
  }
  const tinygltf::BufferView& v = m.bufferViews[static_cast<size_t>(viewIndex)];
  if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= m.buffers.size()) {
    why = "buffer view " + std::to_string(viewIndex) + " has no buffer";
    return false;
  }
  const auto& data = m.buffers[static_cast<size_t>(v.buffer)].data;
  const uint64_t viewStart = v.byteOffset, viewLength = v.byteLength;
  // Offset first, then the length against the remainder: neither comparison can wrap, even for
  // values near the top of 64 bits.
  if (viewStart > data.size() || viewLength > data.size() - viewStart) {
    why = "buffer view " + std::to_string(viewIndex) + " lies outside its buffer";
    return false;
  }
  start = data.data() + viewStart;
  length = viewLength;
  byteStride = v.byteStride;
  return true;
}

// Elements of `elem` bytes, `count` of them at `offset` every `stride` bytes, inside `length`.
bool Fits(uint64_t offset, uint64_t count, uint64_t stride, uint64_t elem, uint64_t length) {
  if (count == 0) return true;
  // The last element needs only elem bytes, not a full stride. With offset 4, count 3, stride 16
  // and elem 12, the last byte read ends at 4 + 32 + 12 = 48, so a length of 48 fits. The division
  // comes first because it bounds (count - 1) * stride by length, which keeps the sum after it
  // from overflowing.
  return offset <= length && count - 1 <= (length - offset) / stride && offset + (count - 1) * stride + elem <= length;
}

// Largest accessor made dense in memory (sparse ones, ones without a buffer view): 256 MiB.
constexpr uint64_t kMaxDenseBytes = 256ull << 20;

// Resolves an accessor to a View in one of two ways: a plain one points straight into its buffer,
// a sparse one is copied into memory that the view owns. On failure why is filled and out may be
// half written, without a usable base, so callers must not read from it.
bool OpenAccessor(const tinygltf::Model& m, int index, View& out, std::string& why) {
  if (index < 0 || static_cast<size_t>(index) >= m.accessors.size()) {
    why = "accessor " + std::to_string(index) + " does not exist";
    return false;
  }
  const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(index)];
  const std::string name = "accessor " + std::to_string(index);
  const int compSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
  const int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
  if (compSize <= 0 || comps <= 0) {
    why = name + " has an unknown component type";
    return false;
  }
  // Bytes per element: three floats make 4 * 3 = 12.
  const uint64_t elem = static_cast<uint64_t>(compSize) * static_cast<uint64_t>(comps);
  const uint64_t count = a.count;
  out.componentType = a.componentType;
  out.components = comps;
  out.normalized = a.normalized;
  out.count = static_cast<size_t>(count);
  if (a.bufferView >= 0 && !a.sparse.isSparse) {
    const uint8_t* start = nullptr;
    uint64_t length = 0;
    int byteStride = 0;
    if (!ViewBytes(m, a.bufferView, start, length, byteStride, why)) return false;
    const uint64_t stride = byteStride ? static_cast<uint64_t>(byteStride) : elem;
    // A stride below the element size would make elements overlap, so it is refused together with
    // ranges that do not fit.
    if (stride < elem || !Fits(a.byteOffset, count, stride, elem, length)) {
      why = name + " reads past its buffer view";
      return false;
    }
    out.base = start + a.byteOffset;
    out.stride = static_cast<size_t>(stride);
    return true;
  }
  if (a.bufferView < 0 && !a.sparse.isSparse) {
    why = name + " has no buffer view";
    return false;
  }
  // A sparse accessor: the base values (zeros without a view), then the listed elements replaced.
  if (count > kMaxDenseBytes / elem) {
    why = name + " is too large";
    return false;
  }
  auto dense = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(count * elem), uint8_t{0});
  if (a.bufferView >= 0) {
    const uint8_t* start = nullptr;
    uint64_t length = 0;
    int byteStride = 0;
    if (!ViewBytes(m, a.bufferView, start, length, byteStride, why)) return false;
    const uint64_t stride = byteStride ? static_cast<uint64_t>(byteStride) : elem;
    if (stride < elem || !Fits(a.byteOffset, count, stride, elem, length)) {
      why = name + " reads past its buffer view";
      return false;
    }
    // Copying element by element drops any interleaving, so the dense copy has a stride of exactly
    // elem.
    for (uint64_t i = 0; i < count; ++i)
      std::memcpy(dense->data() + i * elem, start + a.byteOffset + i * stride, static_cast<size_t>(elem));
  }
  const auto& sp = a.sparse;
  const uint64_t sparseCount = sp.count > 0 ? static_cast<uint64_t>(sp.count) : 0;
  // Sparse indices have to be strictly increasing in glTF, so a valid list can never be longer
  // than the accessor.
  if (sparseCount > count) {
    why = name + " replaces more elements than it has";
    return false;
  }
  if (sparseCount > 0) {
    const int indexSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(sp.indices.componentType));
    if (indexSize != 1 && indexSize != 2 && indexSize != 4) {
      why = name + " has sparse indices of an unknown type";
      return false;
    }
    const uint8_t* idx = nullptr;
    const uint8_t* val = nullptr;
    uint64_t idxLength = 0, valLength = 0;
    int unused = 0;
    // The strides of these two views are ignored: sparse indices and values are read as tightly
    // packed.
    if (!ViewBytes(m, sp.indices.bufferView, idx, idxLength, unused, why) ||
        !ViewBytes(m, sp.values.bufferView, val, valLength, unused, why))
      return false;
    const uint64_t idxOffset = static_cast<uint64_t>(std::max(0, sp.indices.byteOffset));
    const uint64_t valOffset = static_cast<uint64_t>(std::max(0, sp.values.byteOffset));
    if (!Fits(idxOffset, sparseCount, static_cast<uint64_t>(indexSize), static_cast<uint64_t>(indexSize), idxLength) ||
        !Fits(valOffset, sparseCount, elem, elem, valLength)) {
      why = name + " has sparse data past its buffer view";
      return false;
    }
    for (uint64_t i = 0; i < sparseCount; ++i) {
      const uint8_t* p = idx + idxOffset + i * static_cast<uint64_t>(indexSize);
      uint32_t target = 0;
      if (indexSize == 1) target = p[0];
      else if (indexSize == 2) target = static_cast<uint32_t>(p[0] | p[1] << 8);
      else target = ReadU32(p);
      // Each target is checked before the copy, since this write goes into the dense buffer at a
      // position named by the file.
      if (target >= count) {
        why = name + " replaces element " + std::to_string(target) + " of " + std::to_string(count);
        return false;
      }
      std::memcpy(dense->data() + static_cast<uint64_t>(target) * elem, val + valOffset + i * elem,
                  static_cast<size_t>(elem));
    }
  }
  // owned keeps the copy alive for as long as any copy of the view exists; base alone would dangle
  // once this function returns.
  out.owned = dense;
  out.base = dense->data();
  out.stride = static_cast<size_t>(elem);
  return true;
}

// Reads component c of element i as a float. i must be below v.count and c below v.components;
// neither is checked here. Values are copied out with memcpy because an offset from the file need
// not be aligned for the type.
float Component(const View& v, size_t i, int c) {
  const uint8_t* p = v.base + i * v.stride;
  switch (v.componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
      float f;
      std::memcpy(&f, p + c * 4, 4);
      // NaN and infinity become 0, so one broken value cannot spread through the bounds, normals
      // or morph sums computed from it.
      return std::isfinite(f) ? f : 0.0f;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
      float f = p[c];
      return v.normalized ? f / 255.0f : f;
    }
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
      float f = static_cast<int8_t>(p[c]);
      // The signed range is lopsided: -128 / 127 is about -1.008 and is clamped to -1, so -128 and
      // -127 both mean -1. The 16-bit case below does the same with 32767.
      return v.normalized ? std::max(f / 127.0f, -1.0f) : f;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      uint16_t s;
      std::memcpy(&s, p + c * 2, 2);
      return v.normalized ? s / 65535.0f : static_cast<float>(s);
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      int16_t s;
      std::memcpy(&s, p + c * 2, 2);
      return v.normalized ? std::max(s / 32767.0f, -1.0f) : static_cast<float>(s);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
      uint32_t u;
      std::memcpy(&u, p + c * 4, 4);
      // Above 2^24 a float can no longer hold every integer, so large values are rounded. Vertex
      // indices therefore go through ReadIndices and not through here.
      return static_cast<float>(u);
    }
    default: return 0.0f;
  }
}

// Widens 8-, 16- and 32-bit indices to 32 bits. It returns false for more than one component or a
// type that is not an unsigned integer, and out is then not to be used. The values are not
// compared with a vertex count; ParseMesh does that.
bool ReadIndices(const View& v, std::vector<uint32_t>& out) {
  if (v.components != 1) return false;
  out.resize(v.count);
  for (size_t i = 0; i < v.count; ++i) {
    const uint8_t* p = v.base + i * v.stride;
    switch (v.componentType) {
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out[i] = p[0]; break;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t s;
        std::memcpy(&s, p, 2);
        out[i] = s;
        break;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: std::memcpy(&out[i], p, 4); break;
      default: return false;
    }
  }
  return true;
}

// Gives -1 for a missing attribute. OpenAccessor refuses -1 like any other bad index, so a caller
// may pass the result straight on.
int Attribute(const tinygltf::Primitive& p, const char* name) {
  auto it = p.attributes.find(name);
  return it == p.attributes.end() ? -1 : it->second;
}

// A Draco-compressed primitive decoded: its attributes as float views by glTF name, its indices.
struct DecodedPrimitive {
  std::map<std::string, View> attributes;
  std::vector<uint32_t> indices;
};

// Decodes the whole compressed mesh, then expands each attribute the extension lists to one float
// tuple per point, so that the indices address all streams alike. A failure in any listed
// attribute fails the primitive, and ParseMesh skips it.
bool DecodeDraco(const tinygltf::Model& m, const tinygltf::Value& ext, DecodedPrimitive& out, std::string& why) {
  if (!ext.IsObject() || !ext.Has("bufferView") || !ext.Get("bufferView").IsInt() || !ext.Has("attributes") ||
      !ext.Get("attributes").IsObject()) {
    why = "the Draco extension lacks its buffer view or attributes";
    return false;
  }
  const uint8_t* start = nullptr;
  uint64_t length = 0;
  int unused = 0;
  if (!ViewBytes(m, ext.Get("bufferView").GetNumberAsInt(), start, length, unused, why)) return false;
  draco::DecoderBuffer buffer;
  buffer.Init(reinterpret_cast<const char*>(start), static_cast<size_t>(length));
  draco::Decoder decoder;
  auto decoded = decoder.DecodeMeshFromBuffer(&buffer);
  if (!decoded.ok() || !decoded.value()) {
    why = std::string("the Draco data could not be decoded (") + decoded.status().error_msg() + ")";
    return false;
  }
  const draco::Mesh& mesh = *decoded.value();
  const uint32_t points = mesh.num_points();
  const tinygltf::Value& attrs = ext.Get("attributes");
  for (const std::string& name : attrs.Keys()) {
    const tinygltf::Value& id = attrs.Get(name);
    // An entry whose id is not an integer is left out of the result; the attribute is then looked
    // up through its ordinary accessor.
    if (!id.IsInt()) continue;
    const draco::PointAttribute* attr = mesh.GetAttributeByUniqueId(static_cast<uint32_t>(id.GetNumberAsInt()));
    if (!attr || attr->num_components() < 1 || attr->num_components() > 4) {
      why = "the Draco data has no attribute " + std::to_string(id.GetNumberAsInt()) + " for " + name;
      return false;
    }
    const int comps = attr->num_components();
    const size_t bytes = static_cast<size_t>(points) * static_cast<size_t>(comps) * sizeof(float);
    auto data = std::make_shared<std::vector<uint8_t>>();
    const draco::DataBuffer* values = attr->buffer();
    // The raw copy is valid only if all of this holds: value i belongs to point i, the values are
    // floats packed without gaps from offset 0, and the buffer is long enough. If any part fails,
    // the loop below fetches each value through the mapping.
    if (attr->is_mapping_identity() && attr->data_type() == draco::DT_FLOAT32 &&
        attr->byte_stride() == static_cast<int64_t>(comps * sizeof(float)) && values && attr->byte_offset() == 0 &&
        values->data_size() >= bytes) {
      // Floats one per point already: taken as they are.
      data->assign(values->data(), values->data() + bytes);
    } else {
      data->resize(bytes);
      float* f = reinterpret_cast<float*>(data->data());
      for (uint32_t i = 0; i < points; ++i) {
        // Draco can store equal values once and share them between points, so the point index has
        // to go through mapped_index to find its value. ConvertValue also turns integer storage
        // into floats.
        if (!attr->ConvertValue<float>(attr->mapped_index(draco::PointIndex(i)), static_cast<int8_t>(comps),
                                       f + static_cast<size_t>(i) * comps)) {
          why = "the Draco attribute for " + name + " could not be read";
          return false;
        }
      }
    }
    View v;
    v.owned = data;
    v.base = data->data();
    v.stride = static_cast<size_t>(comps) * sizeof(float);
    // The count is the number of points, not of stored values. OptionalAttribute later compares it
    // with the position count.
    v.count = points;
    v.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    v.components = comps;
    out.attributes[name] = v;
  }
  out.indices.resize(static_cast<size_t>(mesh.num_faces()) * 3);
  uint32_t* index = out.indices.data();
  for (draco::FaceIndex f(0); f < mesh.num_faces(); ++f) {
    const auto& face = mesh.face(f);
    for (int c = 0; c < 3; ++c) *index++ = face[c].value();
  }
  return true;
}

// Triangle lists from the drawing mode: strips and fans are unrolled, in the file's winding.
bool ToTriangleList(int mode, std::vector<uint32_t>& idx) {
  if (mode == -1 || mode == TINYGLTF_MODE_TRIANGLES) {
    // An incomplete triangle at the end is cut off: 8 indices become 6. ParseMesh relies on a
    // multiple of three when it records the sub-mesh length.
    idx.resize(idx.size() / 3 * 3);
    return true;
  }
  std::vector<uint32_t> out;
  if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
    // Indices 0 1 2 3 give the triangles 0 1 2 and 2 1 3. Swapping the first two of every odd
    // triangle keeps them all facing the same way. Fewer than three indices give none.
    for (size_t i = 0; i + 2 < idx.size(); ++i) {
      // Every second triangle of a strip runs the other way round.
      if (i % 2 == 0) out.insert(out.end(), {idx[i], idx[i + 1], idx[i + 2]});
      else out.insert(out.end(), {idx[i + 1], idx[i], idx[i + 2]});
    }
  } else if (mode == TINYGLTF_MODE_TRIANGLE_FAN) {
    // Indices 0 1 2 3 give 1 2 0 and 2 3 0: each triangle joins two neighbours to the first
    // vertex.
    for (size_t i = 1; i + 1 < idx.size(); ++i) out.insert(out.end(), {idx[i], idx[i + 1], idx[0]});
  } else {
    return false;
  }
  idx.swap(out);
  return true;
}

// An attribute of the primitive when it exists, has the expected components and one value per vertex.
bool OptionalAttribute(const tinygltf::Model& m, const tinygltf::Primitive& prim, const DecodedPrimitive* decoded,
                       const char* name, int minComps, int maxComps, size_t vertexCount, View& out, std::string& why) {
  const int index = Attribute(prim, name);
  if (index < 0) return false;
  if (decoded && decoded->attributes.count(name)) {
    out = decoded->attributes.at(name);
  } else if (!OpenAccessor(m, index, out, why)) {
    return false;
  }
  // The vertex count must match exactly, because ParseMesh appends each stream side by side and
  // one of another length would shift the vertices after it.
  if (out.components < minComps || out.components > maxComps || out.count != vertexCount) {
    why = std::string(name) + " does not match the positions";
    return false;
  }
  return true;
}

// Largest morph data kept per mesh (offsets of every target over every vertex): 256 MiB.
constexpr uint64_t kMaxMorphBytes = 256ull << 20;

// The offsets of one primitive's morph targets, appended after the vertices before it (`base`).
// glTF gives every primitive of a mesh the same targets; a stream a primitive lacks moves nothing.
void ReadTargets(const tinygltf::Model& m, const tinygltf::Primitive& prim, const std::string& where, uint32_t base,
                 size_t count, ParsedMesh& out, std::vector<std::string>& warnings) {
  if (prim.targets.empty()) return;
  // Counts all vertices up to the end of this primitive, times all its targets, times the three
  // possible streams. That is an upper bound, since a target may lack some of them.
  const uint64_t bytes = (static_cast<uint64_t>(base) + count) * prim.targets.size() * 3 * sizeof(Vector3);
  if (bytes > kMaxMorphBytes) {
    warnings.push_back(where + ": its morph targets are too large and are left out");
    return;
  }
  // The list only grows, so targets from earlier primitives stay even if this one has fewer.
  if (out.targets.size() < prim.targets.size()) out.targets.resize(prim.targets.size());
  for (size_t t = 0; t < prim.targets.size(); ++t) {
    ParsedMesh::Target& target = out.targets[t];
    const std::pair<const char*, std::vector<Vector3>*> streams[] = {
        {"POSITION", &target.positions}, {"NORMAL", &target.normals}, {"TANGENT", &target.tangents}};
    for (const auto& [name, stream] : streams) {
      auto it = prim.targets[t].find(name);
      if (it == prim.targets[t].end()) continue;
      View v;
      std::string why;
      if (!OpenAccessor(m, it->second, v, why) || v.components != 3 || v.count != count) {
        warnings.push_back(where + ": morph target " + std::to_string(t) + " " + name + " is unusable (" +
                           (why.empty() ? "it does not match the positions" : why) + ")");
        continue;
      }
      // Fills the gap left by earlier primitives without this stream, so that the values appended
      // next start at index base. If the first primitive had 100 vertices and no normals here,
      // entries 0 to 99 are padding.
      stream->resize(base);
      // Offsets are directions: mirrored in z like the streams they move.
      for (size_t i = 0; i < count; ++i)
        stream->push_back({Component(v, i, 0), Component(v, i, 1), -Component(v, i, 2)});
    }
  }
}

// Every target stream covers every vertex; the mesh's default weights are applied to the streams.
void FinishTargets(const tinygltf::Mesh& src, ParsedMesh& out) {
  if (out.targets.empty()) return;
  const size_t n = out.positions.size();
  // Streams that end early, because later primitives lacked them, are padded to the full vertex
  // count; ApplyMorph skips a stream whose size differs from the one it moves. Streams no
  // primitive supplied stay empty.
  for (auto& t : out.targets)
    for (auto* stream : {&t.positions, &t.normals, &t.tangents})
      if (!stream->empty()) stream->resize(n);
  out.weights.assign(out.targets.size(), 0.0f);
  // Targets without a weight in the file, or with one that is not finite, keep weight 0.
  for (size_t i = 0; i < out.weights.size() && i < src.weights.size(); ++i)
    if (std::isfinite(src.weights[i])) out.weights[i] = static_cast<float>(src.weights[i]);
  ApplyMorph(out.targets, out.weights, out.positions, out.normals, out.tangents);
}

// One engine mesh per glTF mesh: primitives become sub-meshes over shared vertex streams.
void ParseMesh(const tinygltf::Model& m, const tinygltf::Mesh& src, size_t meshIndex, ParsedMesh& out,
               std::vector<std::string>& warnings) {
  out.name = src.name.empty() ? "Mesh" + std::to_string(meshIndex) : src.name;
  bool allTangents = true, anyUv2 = false, anyColor = false;
  for (size_t pi = 0; pi < src.primitives.size(); ++pi) {
    const tinygltf::Primitive& prim = src.primitives[pi];
    const std::string where = "mesh '" + out.name + "' primitive " + std::to_string(pi);
    if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
        prim.mode != TINYGLTF_MODE_TRIANGLE_FAN) {
      warnings.push_back(where + ": points and lines are not drawn, skipped");
      continue;
    }
    std::string why;
    DecodedPrimitive draco;
    const DecodedPrimitive* decoded = nullptr;
    if (auto ext = prim.extensions.find("KHR_draco_mesh_compression"); ext != prim.extensions.end()) {
      if (!DecodeDraco(m, ext->second, draco, why)) {
        warnings.push_back(where + ": " + why + ", skipped");
        continue;
      }
      // Set only after a successful decode; from here on a non-null pointer means that the
      // positions, attributes and indices may come from the Draco data.
      decoded = &draco;
    }
    View pos;
    const bool decodedPositions = decoded && decoded->attributes.count("POSITION");
    if (decodedPositions) pos = decoded->attributes.at("POSITION");
    // The accessor is opened only when the decoder gave no positions. An empty why with a failed
    // test means that the accessor was readable but had the wrong number of components.
    if ((!decodedPositions && !OpenAccessor(m, Attribute(prim, "POSITION"), pos, why)) || pos.components != 3) {
      warnings.push_back(where + ": no usable positions (" + (why.empty() ? "not three components" : why) +
                         "), skipped");
      continue;
    }
    View nrm, uv, uv2, col, tan;
    // The optional attributes share one reason text, so it must start empty. Anything in it
    // afterwards belongs to an attribute that exists but cannot be used, and the primitive is kept
    // without that attribute.
    why.clear();
    const bool hasNormals = OptionalAttribute(m, prim, decoded, "NORMAL", 3, 3, pos.count, nrm, why);
    const bool hasUv = OptionalAttribute(m, prim, decoded, "TEXCOORD_0", 2, 2, pos.count, uv, why);
    const bool hasUv2 = OptionalAttribute(m, prim, decoded, "TEXCOORD_1", 2, 2, pos.count, uv2, why);
    const bool hasColor = OptionalAttribute(m, prim, decoded, "COLOR_0", 3, 4, pos.count, col, why);
    const bool hasTangents = OptionalAttribute(m, prim, decoded, "TANGENT", 4, 4, pos.count, tan, why);
    if (!why.empty()) warnings.push_back(where + ": " + why);
    std::vector<uint32_t> idx;
    if (decoded) {
      idx = std::move(draco.indices);
    } else if (prim.indices >= 0) {
      View iv;
      if (!OpenAccessor(m, prim.indices, iv, why) || !ReadIndices(iv, idx)) {
        warnings.push_back(where + ": unreadable indices (" + why + "), skipped");
        continue;
      }
    } else {
      // Without indices the vertices are drawn in their stored order, which the list 0, 1, 2 and
      // so on expresses, so the code below needs one path only.
      idx.resize(pos.count);
      for (size_t i = 0; i < pos.count; ++i) idx[i] = static_cast<uint32_t>(i);
    }
    ToTriangleList(prim.mode, idx);
    bool inRange = true;
    // Checked against this primitive's own vertex count, before base is added. An index past it
    // could otherwise land on the vertices of another primitive.
    for (uint32_t i : idx)
      if (i >= pos.count) inRange = false;
    if (!inRange) {
      warnings.push_back(where + ": indices past the vertex count, skipped");
      continue;
    }
    // Indices are 32 bits wide, so the mesh stops growing before a vertex could no longer be
    // addressed. The primitives already added are kept.
    if (out.positions.size() + pos.count > std::numeric_limits<uint32_t>::max()) break;
    const uint32_t base = static_cast<uint32_t>(out.positions.size());
    // glTF is right-handed: mirror z into the engine's left-handed frame.
    for (size_t i = 0; i < pos.count; ++i)
      out.positions.push_back({Component(pos, i, 0), Component(pos, i, 1), -Component(pos, i, 2)});
    if (hasNormals) {
      for (size_t i = 0; i < nrm.count; ++i)
        out.normals.push_back(Vector3{Component(nrm, i, 0), Component(nrm, i, 1), -Component(nrm, i, 2)}.normalized());
    } else {
      // Placeholder entries keep this stream as long as the positions. computeNormals then applies
      // to the mesh as a whole, even if other primitives brought normals.
      out.normals.resize(out.positions.size());
      out.computeNormals = true;
    }
    if (hasUv) {
      for (size_t i = 0; i < uv.count; ++i) out.uvs.push_back({Component(uv, i, 0), Component(uv, i, 1)});
    } else {
      out.uvs.resize(out.positions.size());
    }
    // The second set and the colours are kept per vertex over every primitive once one has them:
    // a primitive without its own reads the first set and white.
    if (hasUv2 && !anyUv2) {
      // Vertices added before the first second set get a copy of their first one. If primitive 0
      // has 100 vertices and primitive 1 is the first with TEXCOORD_1, entries 0 to 99 come from
      // uvs. This relies on uvs having been extended for the present primitive already.
      out.uv2s.assign(out.uvs.begin(), out.uvs.begin() + base);
      anyUv2 = true;
    }
    if (anyUv2) {
      for (size_t i = 0; i < pos.count; ++i)
        out.uv2s.push_back(hasUv2 ? Vector2{Component(uv2, i, 0), Component(uv2, i, 1)} : out.uvs[base + i]);
    }
    if (hasColor && !anyColor) {
      // The same back-fill for colours: each of the base earlier vertices becomes white.
      out.colors.assign(base, Color::white());
      anyColor = true;
    }
    if (anyColor) {
      for (size_t i = 0; i < pos.count; ++i)
        out.colors.push_back(hasColor ? Color{Component(col, i, 0), Component(col, i, 1), Component(col, i, 2),
                                              col.components == 4 ? Component(col, i, 3) : 1.0f}
                                      : Color::white());
    }
    if (hasTangents) {
      for (size_t i = 0; i < tan.count; ++i)
        out.tangents.push_back(
            {Component(tan, i, 0), Component(tan, i, 1), -Component(tan, i, 2), -Component(tan, i, 3)});
    } else {
      allTangents = false;
      // Padding keeps the tangents of later primitives at the right index. The stream is dropped
      // at the end if any primitive lacked tangents, as tangents are kept for the whole mesh or
      // not at all.
      out.tangents.resize(out.positions.size());
    }
    ReadTargets(m, prim, where, base, pos.count, out, warnings);
    // Start and length within the shared index list, taken before the triangles are appended. The
    // length equals what the loop adds, because ToTriangleList left a multiple of three.
    SubMesh sub{static_cast<uint32_t>(out.indices.size()), static_cast<uint32_t>(idx.size())};
    // Mirroring turns the winding over: each triangle is read in reverse.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      // With base 100 the triangle 0 1 2 is stored as 100 102 101: swapping the last two corners
      // reverses it, and base moves it to this primitive's vertices.
      out.indices.push_back(base + idx[i]);
      out.indices.push_back(base + idx[i + 2]);
      out.indices.push_back(base + idx[i + 1]);
    }
    out.subMeshes.push_back(sub);
    // One entry per sub-mesh, in the same order as subMeshes. -1 stands for no material or one
    // outside the file's list.
    out.materials.push_back(
        prim.material >= 0 && static_cast<size_t>(prim.material) < m.materials.size() ? prim.material : -1);
  }
  // Must come before FinishTargets: with the stream empty, ApplyMorph finds no matching size and
  // does not morph padding.
  if (!allTangents) out.tangents.clear();
  FinishTargets(src, out);
}

// Extras and extension values, moved out of the glTF reader's tree. Deeper nesting than any
// component's fields reads as null.
BundleValue ToValue(tinygltf::Value& v, int depth = 0) {
  BundleValue out;
  if (depth > 66) return out;
  switch (v.Type()) {
    case tinygltf::BOOL_TYPE:
      out.kind = BundleValue::Kind::Bool;
      out.boolean = v.Get<bool>();
      break;
    case tinygltf::INT_TYPE:
      out.kind = BundleValue::Kind::Int;
      out.number = v.GetNumberAsDouble();
      break;
    case tinygltf::REAL_TYPE:
      out.kind = BundleValue::Kind::Real;
      out.number = v.GetNumberAsDouble();
      break;
    case tinygltf::STRING_TYPE:
      out.kind = BundleValue::Kind::String;
      out.text = std::move(v.Get<std::string>());
      break;
    case tinygltf::ARRAY_TYPE:
      out.kind = BundleValue::Kind::Array;
      out.items.reserve(v.Get<tinygltf::Value::Array>().size());
      for (auto& item : v.Get<tinygltf::Value::Array>()) out.items.push_back(ToValue(item, depth + 1));
      break;
    case tinygltf::OBJECT_TYPE:
      out.kind = BundleValue::Kind::Object;
      out.members.reserve(v.Get<tinygltf::Value::Object>().size());
      // The reader keeps objects in a map ordered by key, so members come out sorted.
      // BundleValue::Member depends on that order for its binary search.
      for (auto& [key, item] : v.Get<tinygltf::Value::Object>()) out.members.push_back({key, ToValue(item, depth + 1)});
      break;
    default: break;
  }
  return out;
}

BundleValue ToValue(tinygltf::ExtensionMap& extensions) {
  BundleValue out;
  out.kind = BundleValue::Kind::Object;
  // The map itself counts as the outermost level, so its values start at depth 1. Iterating the
  // map also yields the sorted order that Member needs.
  for (auto& [name, value] : extensions) out.members.push_back({name, ToValue(value, 1)});
  return out;
}

// Most copies one instanced node may draw.
constexpr size_t kMaxInstances = 100000;

// The poses of an instanced node's copies: translations, rotations and scales as accessors of
// equal length, each optional. A node whose accessors do not fit draws its mesh once.
void ReadInstances(const tinygltf::Model& m, const tinygltf::Node& n, size_t nodeIndex, ParsedNode& out,
                   std::vector<std::string>& warnings) {
  auto ext = n.extensions.find("EXT_mesh_gpu_instancing");
  if (ext == n.extensions.end() || n.mesh < 0) return;
  const std::string where = "node " + std::to_string(nodeIndex) + " '" + n.name + "': ";
  if (!ext->second.IsObject() || !ext->second.Has("attributes") || !ext->second.Get("attributes").IsObject()) {
    warnings.push_back(where + "its instancing has no attributes; the mesh is drawn once");
    return;
  }
  const tinygltf::Value& attrs = ext->second.Get("attributes");
  const std::pair<const char*, int> wanted[] = {{"TRANSLATION", 3}, {"ROTATION", 4}, {"SCALE", 3}};
  View views[3];
  bool present[3] = {false, false, false};
  size_t count = 0;
  for (int k = 0; k < 3; ++k) {
    if (!attrs.Has(wanted[k].first)) continue;
    const tinygltf::Value& id = attrs.Get(wanted[k].first);
    std::string why;
    if (!id.IsInt() || !OpenAccessor(m, id.GetNumberAsInt(), views[k], why) ||
        views[k].components != wanted[k].second || (count && views[k].count != count)) {
      warnings.push_back(where + "its instance " + wanted[k].first + " is unusable" +
                         (why.empty() ? "" : " (" + why + ")") + "; the mesh is drawn once");
      return;
    }
    present[k] = true;
    count = views[k].count;
  }
  // The limit applies before the resize, so a huge count from the file allocates no more than
  // kMaxInstances poses.
  if (count > kMaxInstances) {
    warnings.push_back(where + std::to_string(count) + " instances are more than " + std::to_string(kMaxInstances) +
                       "; the first ones are drawn");
    count = kMaxInstances;
  }
  out.instances.resize(count);
  for (size_t i = 0; i < count; ++i) {
    ParsedNode::Instance& pose = out.instances[i];
    // A pose part without an accessor keeps the default of ParsedNode::Instance.
    if (present[0])
      pose.translation = {Component(views[0], i, 0), Component(views[0], i, 1), Component(views[0], i, 2)};
    if (present[1])
      pose.rotation = {Component(views[1], i, 0), Component(views[1], i, 1), Component(views[1], i, 2),
                       Component(views[1], i, 3)};
    if (present[2]) pose.scale = {Component(views[2], i, 0), Component(views[2], i, 1), Component(views[2], i, 2)};
  }
}

ParsedNode ToNode(const tinygltf::Model& m, tinygltf::Node& n, size_t index, std::vector<std::string>& warnings) {
  ParsedNode out;
  // Has to run before the moves below, since its warnings quote n.name and it reads n.extensions.
  ReadInstances(m, n, index, out, warnings);
  out.name = std::move(n.name);
  out.matrix = std::move(n.matrix);
  out.translation = std::move(n.translation);
  out.rotation = std::move(n.rotation);
  out.scale = std::move(n.scale);
  out.mesh = n.mesh;
  out.weights = std::move(n.weights);
  out.children = std::move(n.children);
  out.extras = ToValue(n.extras);
  out.extensions = ToValue(n.extensions);
  return out;
}

ParsedLight ToLight(const tinygltf::Light& l) {
  return {l.type, l.color, l.intensity, l.range, l.spot.innerConeAngle, l.spot.outerConeAngle};
}

// Falls back for a missing key, a value that is no number and one that is not finite, so a caller
// gets a finite result as long as its fallback is finite.
double NumberIn(const tinygltf::Value& obj, const char* key, double fallback) {
  if (!obj.IsObject() || !obj.Has(key)) return fallback;
  const tinygltf::Value& v = obj.Get(key);
  if (!v.IsNumber()) return fallback;
  const double d = v.GetNumberAsDouble();
  return std::isfinite(d) ? d : fallback;
}

// A texture reference with its coordinates and, when given, its transform.
ParsedTextureRef ToTextureRef(int index, int texCoord, const tinygltf::ExtensionMap& extensions) {
  ParsedTextureRef out;
  out.index = index;
  // ParseMesh reads two coordinate sets only, so any set other than 1 falls back to set 0: a
  // texCoord of 2 reads the first set.
  out.texCoord = texCoord == 1 ? 1 : 0;
  auto it = extensions.find("KHR_texture_transform");
  if (index >= 0 && it != extensions.end() && it->second.IsObject()) {
    const tinygltf::Value& t = it->second;
    // Writes v only when the key holds exactly two finite numbers; otherwise the default of
    // ParsedTextureRef stands.
    auto pair = [&](const char* key, Vector2& v) {
      if (!t.Has(key)) return;
      const tinygltf::Value& a = t.Get(key);
      if (!a.IsArray() || a.ArrayLen() != 2 || !a.Get(0).IsNumber() || !a.Get(1).IsNumber()) return;
      const double x = a.Get(0).GetNumberAsDouble(), y = a.Get(1).GetNumberAsDouble();
      if (std::isfinite(x) && std::isfinite(y)) v = {static_cast<float>(x), static_cast<float>(y)};
    };
    pair("offset", out.offset);
    pair("scale", out.scale);
    out.rotation = static_cast<float>(NumberIn(t, "rotation", 0.0));
    // A coordinate set named inside the transform overrides the one given with the texture, as the
    // extension defines it.
    if (t.Has("texCoord") && t.Get("texCoord").IsInt()) out.texCoord = t.Get("texCoord").GetNumberAsInt() == 1 ? 1 : 0;
  }
  return out;
}

// A texture reference inside a material extension: {"index", "texCoord", "extensions"}.
ParsedTextureRef ExtensionTexture(const tinygltf::ExtensionMap& extensions, const char* extension, const char* key,
                                  double* scale = nullptr) {
  auto ext = extensions.find(extension);
  if (ext == extensions.end() || !ext->second.IsObject() || !ext->second.Has(key)) return {};
  const tinygltf::Value& info = ext->second.Get(key);
  if (!info.IsObject() || !info.Has("index") || !info.Get("index").IsInt()) return {};
  const int texCoord = info.Has("texCoord") && info.Get("texCoord").IsInt() ? info.Get("texCoord").GetNumberAsInt() : 0;
  if (scale) *scale = NumberIn(info, "scale", 1.0);
  tinygltf::ExtensionMap nested;
  if (info.Has("extensions") && info.Get("extensions").IsObject())
    nested = info.Get("extensions").Get<tinygltf::Value::Object>();
  return ToTextureRef(info.Get("index").GetNumberAsInt(), texCoord, nested);
}

ParsedMaterial ToMaterial(tinygltf::Material& m) {
  ParsedMaterial out;
  const auto& ext = m.extensions;
  // The textures are looked up while m.extensions is still untouched; the ToValue call further
  // down moves strings out of that same map.
  out.clearcoatTexture = ExtensionTexture(ext, "KHR_materials_clearcoat", "clearcoatTexture");
  out.clearcoatRoughnessTexture = ExtensionTexture(ext, "KHR_materials_clearcoat", "clearcoatRoughnessTexture");
  out.clearcoatNormalTexture =
      ExtensionTexture(ext, "KHR_materials_clearcoat", "clearcoatNormalTexture", &out.clearcoatNormalScale);
  out.sheenColorTexture = ExtensionTexture(ext, "KHR_materials_sheen", "sheenColorTexture");
  out.sheenRoughnessTexture = ExtensionTexture(ext, "KHR_materials_sheen", "sheenRoughnessTexture");
  out.transmissionTexture = ExtensionTexture(ext, "KHR_materials_transmission", "transmissionTexture");
  out.thicknessTexture = ExtensionTexture(ext, "KHR_materials_volume", "thicknessTexture");
  out.name = std::move(m.name);
  out.extras = ToValue(m.extras);
  out.extensions = ToValue(m.extensions);
  const auto& pbr = m.pbrMetallicRoughness;
  out.baseColorFactor = pbr.baseColorFactor;
  out.baseColorTexture =
      ToTextureRef(pbr.baseColorTexture.index, pbr.baseColorTexture.texCoord, pbr.baseColorTexture.extensions);
  out.metallicFactor = pbr.metallicFactor;
  out.roughnessFactor = pbr.roughnessFactor;
  out.metallicRoughnessTexture = ToTextureRef(pbr.metallicRoughnessTexture.index, pbr.metallicRoughnessTexture.texCoord,
                                              pbr.metallicRoughnessTexture.extensions);
  out.normalTexture = ToTextureRef(m.normalTexture.index, m.normalTexture.texCoord, m.normalTexture.extensions);
  out.normalScale = m.normalTexture.scale;
  out.occlusionTexture =
      ToTextureRef(m.occlusionTexture.index, m.occlusionTexture.texCoord, m.occlusionTexture.extensions);
  out.occlusionStrength = m.occlusionTexture.strength;
  out.emissiveFactor = m.emissiveFactor;
  out.emissiveTexture = ToTextureRef(m.emissiveTexture.index, m.emissiveTexture.texCoord, m.emissiveTexture.extensions);
  out.alphaMode = m.alphaMode;
  out.alphaCutoff = m.alphaCutoff;
  out.doubleSided = m.doubleSided;
  return out;
}

// Repeat is both glTF's default and the answer for any unknown value.
TextureWrapMode WrapOf(int wrap) {
  return wrap == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE     ? TextureWrapMode::Clamp
         : wrap == TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT ? TextureWrapMode::Mirror
                                                         : TextureWrapMode::Repeat;
}

// Fills two descriptions of one sampler: the exact filters and both wrap directions in sampling,
// and a coarser summary in wrapMode, filterMode and mipmaps. The summary takes its wrap from the U
// direction alone.
ParsedSampler ToSampler(const tinygltf::Sampler& s) {
  ParsedSampler out;
  TextureSampling& t = out.sampling;
  t.wrapU = WrapOf(s.wrapS);
  t.wrapV = WrapOf(s.wrapT);
  t.magNearest = s.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST;
  switch (s.minFilter) {
    case TINYGLTF_TEXTURE_FILTER_NEAREST:
      t.minNearest = true;
      t.mip = TextureSampling::Mip::None;
      break;
    case TINYGLTF_TEXTURE_FILTER_LINEAR: t.mip = TextureSampling::Mip::None; break;
    case TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_NEAREST:
      t.minNearest = true;
      t.mip = TextureSampling::Mip::Nearest;
      break;
    case TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_NEAREST: t.mip = TextureSampling::Mip::Nearest; break;
    // Only the nearest flag differs from the defaults here; the mip setting stays as
    // TextureSampling initialises it, the same as in the default case.
    case TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR: t.minNearest = true; break;
    default: break;  // LINEAR_MIPMAP_LINEAR, or none given
  }
  out.wrapMode = t.wrapU;
  // A nearest magnification filter decides for Point whatever the minification is. A sampler that
  // names no filters ends up as Bilinear with mipmaps on.
  out.filterMode = t.magNearest                                                  ? FilterMode::Point
                   : s.minFilter == TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR ? FilterMode::Trilinear
                                                                                 : FilterMode::Bilinear;
  // The four mipmapped filters have consecutive values that start at NEAREST_MIPMAP_NEAREST, above
  // plain NEAREST and LINEAR, so one comparison covers them. -1 means that the file names no
  // filter.
  out.mipmaps = s.minFilter == -1 || s.minFilter >= TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_NEAREST;
  return out;
}

// Extensions this reader understands; a file may require these.
constexpr const char* kSupportedExtensions[] = {
    "EXT_mesh_gpu_instancing", "EXT_meshopt_compression", "KHR_draco_mesh_compression",
    "KHR_lights_punctual",     "KHR_materials_clearcoat", "KHR_materials_emissive_strength",
    "KHR_materials_ior",       "KHR_materials_sheen",     "KHR_materials_transmission",
    "KHR_materials_unlit",     "KHR_materials_volume",    "KHR_mesh_quantization",
    "KHR_texture_transform",
};

bool Supported(const std::string& name) {
  for (const char* s : kSupportedExtensions)
    if (name == s) return true;
  return false;
}

// What the file holds that is not shown, said once per file.
void NoteIgnored(const tinygltf::Model& m, std::vector<std::string>& warnings) {
  for (const auto& name : m.extensionsUsed)
    if (!Supported(name)) warnings.push_back("the extension '" + name + "' is not supported and is ignored");
  if (!m.skins.empty())
    warnings.push_back(std::to_string(m.skins.size()) + " skin(s) are not applied: meshes show their rest pose");
  if (!m.animations.empty()) warnings.push_back(std::to_string(m.animations.size()) + " animation(s) are not played");
}

// Buffer views compressed with meshopt: each is decoded from its compressed range into a buffer of
// its own, and the view then reads that buffer. A view that does not decode is left empty.
void DecodeMeshopt(tinygltf::Model& m, std::vector<std::string>& warnings) {
  for (size_t vi = 0; vi < m.bufferViews.size(); ++vi) {
    tinygltf::BufferView& view = m.bufferViews[vi];
    auto it = view.extensions.find("EXT_meshopt_compression");
    if (it == view.extensions.end() || !it->second.IsObject()) continue;
    const tinygltf::Value& e = it->second;
    const std::string where = "buffer view " + std::to_string(vi) + ": ";
    // -1 marks a missing or non-numeric field. The range test below then refuses it, except for
    // byteOffset, which is raised to 0 because the field is optional.
    auto number = [&](const char* key) {
      return e.Has(key) && e.Get(key).IsNumber() ? e.Get(key).GetNumberAsDouble() : -1.0;
    };
    const double buffer = number("buffer"), offset = std::max(0.0, number("byteOffset")), length = number("byteLength"),
                 stride = number("byteStride"), count = number("count");
    const std::string mode = e.Has("mode") && e.Get("mode").IsString() ? e.Get("mode").Get<std::string>() : "";
    const std::string filter =
        e.Has("filter") && e.Get("filter").IsString() ? e.Get("filter").Get<std::string>() : "NONE";
    // The decoded view replaces the original: an empty one unless decoding succeeds.
    tinygltf::Buffer decoded;
    // The view is pointed at a buffer that does not exist yet: finish appends it at exactly this
    // index. Each path below must therefore call finish once, and nothing else may add a buffer in
    // between.
    view.buffer = static_cast<int>(m.buffers.size());
    view.byteOffset = 0;
    view.byteLength = 0;
    // An empty problem means success. In both cases the buffer is appended and the view's length
    // follows the data that was kept.
    auto finish = [&](const std::string& problem) {
      if (!problem.empty()) {
        warnings.push_back(where + "meshopt data could not be decoded (" + problem + ")");
        decoded.data.clear();
      }
      view.byteLength = decoded.data.size();
      m.buffers.push_back(std::move(decoded));
    };
    // Compared as doubles before any cast, since converting an out-of-range double to an integer
    // is undefined. 256 is also the largest vertex size that meshoptimizer decodes.
    if (buffer < 0 || buffer >= static_cast<double>(m.buffers.size()) || length < 0 || stride <= 0 || stride > 256 ||
        count < 0 || count * stride > static_cast<double>(kMaxDenseBytes)) {
      finish("its description is incomplete or too large");
      continue;
    }
    // This reference is into m.buffers, and finish may reallocate that vector, so src must not be
    // used after finish has run.
    const auto& src = m.buffers[static_cast<size_t>(buffer)].data;
    if (offset > static_cast<double>(src.size()) || length > static_cast<double>(src.size()) - offset) {
      finish("its range lies outside its buffer");
      continue;
    }
    const unsigned char* bytes = src.data() + static_cast<size_t>(offset);
    const size_t n = static_cast<size_t>(count), size = static_cast<size_t>(stride),
                 compressed = static_cast<size_t>(length);
    decoded.data.resize(n * size);
    // Starts as a failure and becomes 0 only through a decoder that succeeds. An unknown mode or
    // an unsuitable element size never calls one and so ends in the same warning.
    int rc = -1;
    bool unknownFilter = false;
    if (mode == "ATTRIBUTES") {
      // meshoptimizer asserts that a vertex size is a multiple of four, so other sizes are turned
      // away before the call. The tests for n % 3 and for sizes 2 and 4 further down guard the
      // index decoders in the same way.
      if (size % 4 == 0) rc = meshopt_decodeVertexBuffer(decoded.data.data(), n, size, bytes, compressed);
      // Filters work in place on the decoded bytes, so they run only after a successful decode. A
      // known filter with an element size it cannot take falls through to the last branch and is
      // reported like an unknown one.
      if (rc == 0 && filter == "OCTAHEDRAL" && (size == 4 || size == 8))
        meshopt_decodeFilterOct(decoded.data.data(), n, size);
      else if (rc == 0 && filter == "QUATERNION" && size == 8) meshopt_decodeFilterQuat(decoded.data.data(), n, size);
      else if (rc == 0 && filter == "EXPONENTIAL" && size % 4 == 0)
        meshopt_decodeFilterExp(decoded.data.data(), n, size);
      else if (rc == 0 && filter != "NONE") unknownFilter = true;
      view.byteStride = static_cast<int>(size);
    } else if ((mode == "TRIANGLES" || mode == "INDICES") && (size == 2 || size == 4)) {
      if (mode == "TRIANGLES" && n % 3 == 0)
        rc = meshopt_decodeIndexBuffer(decoded.data.data(), n, size, bytes, compressed);
      if (mode == "INDICES") rc = meshopt_decodeIndexSequence(decoded.data.data(), n, size, bytes, compressed);
      // Decoded indices are tightly packed, and a stride of 0 says so to OpenAccessor.
      view.byteStride = 0;
    }
    finish(unknownFilter ? "unknown filter '" + filter + "'"
           : rc == 0     ? ""
                         : "mode '" + mode + "' over corrupt or mismatched data");
  }
}

// The file name with its extension: "models/car.glb" gives "car.glb". A label that ends in a
// separator has no file name and is returned whole.
std::string FileStem(const std::string& label) {
  std::string stem = std::filesystem::path(label).filename().string();
  return stem.empty() ? label : stem;
}

}  // namespace

// Adds each target's offsets times its weight to the streams in place. Calling it twice would add
// them twice, so callers start from unmorphed data. A position of 1.0 with an offset of 2.0 and a
// weight of 0.5 becomes 2.0.
void ApplyMorph(const std::vector<ParsedMesh::Target>& targets, const std::vector<float>& weights,
                std::vector<Vector3>& positions, std::vector<Vector3>& normals, std::vector<Vector4>& tangents) {
  bool movedNormals = false;
  for (size_t t = 0; t < targets.size() && t < weights.size(); ++t) {
    const float w = weights[t];
    if (w == 0.0f || !std::isfinite(w)) continue;
    const ParsedMesh::Target& target = targets[t];
    // A stream of another length does not belong to these vertices, or is empty, and is passed
    // over without touching the others.
    if (target.positions.size() == positions.size())
      for (size_t i = 0; i < positions.size(); ++i) positions[i] += target.positions[i] * w;
    if (target.normals.size() == normals.size() && !normals.empty()) {
      for (size_t i = 0; i < normals.size(); ++i) normals[i] += target.normals[i] * w;
      movedNormals = true;
    }
    if (target.tangents.size() == tangents.size())
      for (size_t i = 0; i < tangents.size(); ++i) {
        const Vector3 d = target.tangents[i] * w;
        // Only the direction moves: glTF's tangent offsets have three components, and w, the side
        // of the bitangent, stays as it was.
        tangents[i] = {tangents[i].x + d.x, tangents[i].y + d.y, tangents[i].z + d.z, tangents[i].w};
      }
  }
  // Normalised once after all targets, not after each: the offsets are meant to be summed first,
  // and shortening the normal in between would change the share of the later ones.
  if (movedNormals)
    for (Vector3& n : normals) n = n.normalized();
}

// A binary search, so members must be sorted by key, as both ToValue functions leave them. Returns
// null for a missing key and for a value that is not an object; the pointer is valid while this
// value's members stay unchanged.
const BundleValue* BundleValue::Member(std::string_view key) const {
  if (kind != Kind::Object) return nullptr;
  auto it = std::lower_bound(members.begin(), members.end(), key,
                             [](const auto& member, std::string_view k) { return member.first < k; });
  return it != members.end() && it->first == key ? &it->second : nullptr;
}

// The result is never null. Failures return early with error set, and ok is set to true only at
// the very end, so callers can test it before they use the rest.
std::shared_ptr<ParsedBundle> ParseBundle(const uint8_t* data, size_t size, const std::string& label) {
  auto out = std::make_shared<ParsedBundle>();
  out->label = label;
  out->name = FileStem(label);
  if (!data || size == 0) {
    out->error = "the file is empty";
    return out;
  }
  if (!CheckContainer(data, size, out->error)) return out;
  tinygltf::Model m;
  try {
    tinygltf::TinyGLTF reader;
    // The model is passed as user data so that KeepImageBytes can check an image's buffer view
    // against the buffers already read.
    reader.SetImageLoader(&KeepImageBytes, &m);
    reader.SetFsCallbacks({&NoFileExists, &NoExpand, &NoRead, &NoWrite, nullptr});
    std::string err, warn;
    // Has to outlive the call to LoadBinaryFromMemory, since bytes may point into it.
    std::vector<uint8_t> rewritten;
    const uint8_t* bytes = data;
    // The declared length, which CheckContainer has found to be no larger than size.
    unsigned int length = ReadU32(data + 8);
    if (AdjustForCompression(data, size, rewritten)) {
      bytes = rewritten.data();
      length = static_cast<unsigned int>(rewritten.size());
    }
    if (!reader.LoadBinaryFromMemory(&m, &err, &warn, bytes, length, "")) {
      while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
      out->error = err.empty() ? "the glTF document could not be read" : err;
      return out;
    }
  } catch (const std::exception& e) {
    out->error = std::string("the glTF document could not be read: ") + e.what();
    return out;
  } catch (...) {
    out->error = "the glTF document could not be read";
    return out;
  }

  // Comes first among the steps after reading, as everything that opens an accessor needs the
  // decoded views.
  DecodeMeshopt(m, out->warnings);
  for (const auto& name : m.extensionsRequired) {
    if (!Supported(name)) {
      out->error = "the file requires the extension '" + name + "', which is not supported";
      return out;
    }
  }
  NoteIgnored(m, out->warnings);

  // Bundle description.
  const tinygltf::Value& extras = m.asset.extras;
  bool described = false;
  if (extras.IsObject()) {
    const auto& obj = extras.Get<tinygltf::Value::Object>();
    auto b = obj.find("bundle");
    if (b != obj.end() && b->second.IsObject()) {
      const auto& desc = b->second.Get<tinygltf::Value::Object>();
      auto kind = desc.find("kind");
      if (kind != desc.end() && kind->second.IsString()) {
        const std::string& k = kind->second.Get<std::string>();
        if (k == "scene") out->kind = BundleKind::Scene;
        else if (k == "object") out->kind = BundleKind::Object;
        else out->warnings.push_back("unknown bundle kind '" + k + "'");
        // An unknown kind leaves this false, so the kind is worked out from the scenes further
        // down, with a second warning. The name is taken independently of the kind.
        described = out->kind != BundleKind::None;
      }
      auto name = desc.find("name");
      if (name != desc.end() && name->second.IsString() && !name->second.Get<std::string>().empty())
        out->name = name->second.Get<std::string>();
    }
  }

  // Scenes and their valid root nodes.
  const size_t nodeCount = m.nodes.size();
  // sceneRoots and sceneNames grow together, one entry per scene, so an index into the file's
  // scenes fits both. Root indices outside the node list are dropped here, and later users need
  // not check them.
  for (size_t s = 0; s < m.scenes.size(); ++s) {
    std::vector<int> roots;
    for (int n : m.scenes[s].nodes)
      if (n >= 0 && static_cast<size_t>(n) < nodeCount) roots.push_back(n);
    out->sceneRoots.push_back(std::move(roots));
    out->sceneNames.push_back(m.scenes[s].name);
  }
  if (m.scenes.empty() && nodeCount > 0) {
    // No scene list: every node that is nobody's child is a root.
    std::vector<bool> isChild(nodeCount, false);
    for (const auto& n : m.nodes)
      for (int c : n.children)
        if (c >= 0 && static_cast<size_t>(c) < nodeCount) isChild[static_cast<size_t>(c)] = true;
    std::vector<int> roots;
    // With node 0 holding child 1 and node 2 alone, the roots are 0 and 2. Nodes that only refer
    // to each other in a ring have no root and are not listed.
    for (size_t i = 0; i < nodeCount; ++i)
      if (!isChild[i]) roots.push_back(static_cast<int>(i));
    out->sceneRoots.push_back(std::move(roots));
    out->sceneNames.emplace_back();
  }
  // A missing or invalid default becomes 0. With no scenes and no nodes sceneRoots is empty and 0
  // is no valid index either, which is why the test below looks for an empty list first.
  out->defaultScene =
      m.defaultScene >= 0 && static_cast<size_t>(m.defaultScene) < out->sceneRoots.size() ? m.defaultScene : 0;
  if (!described) {
    // An object bundle is taken to be one scene with exactly one root; anything else, an empty
    // file included, is read as a scene.
    const bool single = !out->sceneRoots.empty() &&
                        out->sceneRoots[static_cast<size_t>(out->defaultScene)].size() == 1 &&
                        out->sceneRoots.size() == 1;
    out->kind = single ? BundleKind::Object : BundleKind::Scene;
    out->warnings.push_back(std::string("no bundle description; read as ") + (single ? "an object" : "a scene") +
                            " bundle");
  }

  // Images.
  out->images.resize(m.images.size());
  // A failed image keeps its slot with ok false, because textures name their image by index.
  for (size_t i = 0; i < m.images.size(); ++i) {
    tinygltf::Image& img = m.images[i];
    ParsedImage& pi = out->images[i];
    pi.name = img.name;
    if (!img.image.empty()) {
      pi.ok = DecodeImage(img.image.data(), img.image.size(), pi.width, pi.height, pi.rgba);
      if (!pi.ok) out->warnings.push_back("image " + std::to_string(i) + " '" + img.name + "' could not be decoded");
    } else {
      out->warnings.push_back("image " + std::to_string(i) + " '" + img.name + "' has no data");
    }
    // The encoded bytes are released image by image, so they do not all stay in memory beside the
    // decoded pixels. clear() alone would keep the allocation.
    img.image.clear();
    img.image.shrink_to_fit();
  }

  // Meshes.
  out->meshes.resize(m.meshes.size());
  // Meshes are built while the materials are still in the model, as ParseMesh checks material
  // indices against their number.
  for (size_t i = 0; i < m.meshes.size(); ++i) ParseMesh(m, m.meshes[i], i, out->meshes[i], out->warnings);

  // What the objects are built from.
  out->nodes.reserve(m.nodes.size());
  // From here the model is taken apart: ToNode and ToMaterial move strings and lists out of it, so
  // the nodes and materials in m must not be read afterwards.
  for (size_t i = 0; i < m.nodes.size(); ++i) out->nodes.push_back(ToNode(m, m.nodes[i], i, out->warnings));
  for (const auto& l : m.lights) out->lights.push_back(ToLight(l));
  for (auto& mat : m.materials) out->materials.push_back(ToMaterial(mat));
  for (const auto& smp : m.samplers) out->samplers.push_back(ToSampler(smp));
  for (const auto& t : m.textures) out->textures.push_back({t.source, t.sampler});
  out->ok = true;
  return out;
}

// Reads the whole file and hands it to ParseBundle. Only a file that cannot be opened is reported
// here.
std::shared_ptr<ParsedBundle> ParseBundleFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    auto out = std::make_shared<ParsedBundle>();
    out->label = path;
    out->name = FileStem(path);
    out->error = "the file cannot be opened";
    return out;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  in.seekg(0, std::ios::beg);
  // tellg gives -1 on failure, which is treated like an empty file instead of being cast to a huge
  // size.
  std::vector<uint8_t> bytes(length > 0 ? static_cast<size_t>(length) : 0);
  // A short read clears the buffer so that no half-filled data is parsed; ParseBundle then answers
  // with its error for an empty file.
  if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), length)) bytes.clear();
  return ParseBundle(bytes.data(), bytes.size(), path);
}

}  // namespace engine
