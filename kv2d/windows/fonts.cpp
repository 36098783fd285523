// Fonts on Windows: the system's font mapper picks the font for a face name
// with the Chinese (GB2312) character set; DirectWrite, asked about the font
// the mapper picked, names its file and its face within a collection. The
// file is read as SDL_ttf asks for it, never copied whole.
#include "kv2d/platform_functions.h"

#include <windows.h>

#include <dwrite.h>

#include <string>
#include <vector>

#include "kv2d/windows/wide_text.h"

namespace kv2d::platform {

namespace {

// Characters that a font must have to count as a Chinese font: those of the
// program's title and of the message box's button (颜色选择器确定).
constexpr wchar_t kProbeCharacters[] = L"\u989C\u8272\u9009\u62E9\u5668\u786E\u5B9A";

template <class T> void Release(T *&object) {
  if (object != nullptr) {
    object->Release();
    object = nullptr;
  }
}

// DirectWrite, loaded when first needed (it is a system library, but not
// one that every Windows has).
IDWriteGdiInterop *GdiInterop() {
  static IDWriteGdiInterop *interop = nullptr;
  static bool tried = false;
  if (tried) {
    return interop;
  }
  tried = true;
  HMODULE library = LoadLibraryW(L"dwrite.dll");
  if (library == nullptr) {
    return nullptr;
  }
  using CreateFactory = HRESULT(WINAPI *)(DWRITE_FACTORY_TYPE, REFIID, IUnknown **);
  auto create =
      reinterpret_cast<CreateFactory>(reinterpret_cast<void *>(GetProcAddress(library, "DWriteCreateFactory")));
  IDWriteFactory *factory = nullptr;
  if (create == nullptr ||
      FAILED(create(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory), reinterpret_cast<IUnknown **>(&factory)))) {
    return nullptr;
  }
  if (FAILED(factory->GetGdiInterop(&interop))) {
    interop = nullptr;
  }
  factory->Release();
  return interop;
}

// The file and face of the font selected into the device context.
bool FileOfSelectedFont(HDC dc, FontFile *found) {
  IDWriteGdiInterop *interop = GdiInterop();
  if (interop == nullptr) {
    return false;
  }
  IDWriteFontFace *face = nullptr;
  IDWriteFontFile *file = nullptr;
  IDWriteFontFileLoader *loader = nullptr;
  IDWriteLocalFontFileLoader *local = nullptr;
  bool ok = false;
  UINT32 files = 1;
  const void *key = nullptr;
  UINT32 key_size = 0, length = 0;
  if (SUCCEEDED(interop->CreateFontFaceFromHdc(dc, &face)) && SUCCEEDED(face->GetFiles(&files, &file)) &&
      file != nullptr && SUCCEEDED(file->GetReferenceKey(&key, &key_size)) && SUCCEEDED(file->GetLoader(&loader)) &&
      SUCCEEDED(loader->QueryInterface(__uuidof(IDWriteLocalFontFileLoader), reinterpret_cast<void **>(&local))) &&
      SUCCEEDED(local->GetFilePathLengthFromKey(key, key_size, &length))) {
    std::wstring path(length + 1, L'\0');
    if (SUCCEEDED(local->GetFilePathFromKey(key, key_size, path.data(), length + 1))) {
      path.resize(length);
      if (path.rfind(L"\\??\\", 0) == 0) {
        path.erase(0, 4); // an NT path, as Wine gives it: the same file by its plain name
      }
      found->path = Utf8FromWide(path);
      found->index = static_cast<int>(face->GetIndex());
      ok = !found->path.empty();
    }
  }
  Release(local);
  Release(loader);
  Release(file);
  Release(face);
  return ok;
}

bool HasProbeCharacters(HDC dc) {
  constexpr int count = static_cast<int>(sizeof kProbeCharacters / sizeof kProbeCharacters[0]) - 1;
  WORD glyphs[count];
  if (GetGlyphIndicesW(dc, kProbeCharacters, count, glyphs, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) {
    return false;
  }
  for (WORD glyph : glyphs) {
    if (glyph == 0xFFFF) {
      return false;
    }
  }
  return true;
}

// What the font mapper gives for a face name with the Chinese character set:
// the face it chose, whether that has Chinese glyphs, and its file.
struct Mapped {
  std::wstring face;
  bool has_cjk = false;
  FontFile file;
  bool has_file = false;
};

Mapped Map(HDC dc, const std::wstring &face) {
  Mapped mapped;
  LOGFONTW wanted{};
  wanted.lfHeight = -16;
  wanted.lfWeight = FW_NORMAL;
  wanted.lfCharSet = GB2312_CHARSET;
  wanted.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  wanted.lfQuality = DEFAULT_QUALITY;
  lstrcpynW(wanted.lfFaceName, face.c_str(), LF_FACESIZE);
  HFONT font = CreateFontIndirectW(&wanted);
  if (font == nullptr) {
    return mapped;
  }
  HGDIOBJ before = SelectObject(dc, font);
  wchar_t chosen[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, chosen);
  mapped.face = chosen;
  mapped.has_cjk = HasProbeCharacters(dc);
  mapped.has_file = FileOfSelectedFont(dc, &mapped.file);
  SelectObject(dc, before);
  DeleteObject(font);
  return mapped;
}

// The installed families that have the Chinese character set.
int CALLBACK AddFamily(const LOGFONTW *font, const TEXTMETRICW *, DWORD type, LPARAM list) {
  if ((type & TRUETYPE_FONTTYPE) != 0 && font->lfFaceName[0] != L'@') { // '@': the vertical variant
    reinterpret_cast<std::vector<std::wstring> *>(list)->push_back(font->lfFaceName);
  }
  return 1;
}

std::vector<std::wstring> ChineseFamilies(HDC dc) {
  std::vector<std::wstring> families;
  LOGFONTW which{};
  which.lfCharSet = GB2312_CHARSET;
  EnumFontFamiliesExW(dc, &which, AddFamily, reinterpret_cast<LPARAM>(&families), 0);
  return families;
}

} // namespace

// Nothing to start: the font mapper is the system's.
struct FontSystemStart::State {};
FontSystemStart::FontSystemStart() = default;
FontSystemStart::~FontSystemStart() = default;
bool FontSystemStart::Succeeded() { return true; }

// The face asked for if the mapper finds it with Chinese glyphs; else
// whatever the mapper chooses for the Chinese character set; else the first
// installed family with Chinese glyphs; else the mapper's best font, which
// shows Latin text only.
FontFile FindFont(std::string_view face) {
  FontFile found;
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) {
    return found;
  }
  Mapped first = Map(dc, WideFromUtf8(face));
  Mapped best = first;
  if (!(first.has_cjk && first.has_file)) {
    Mapped any = face.empty() ? first : Map(dc, L"");
    if (any.has_cjk && any.has_file) {
      best = any;
    } else {
      for (const std::wstring &family : ChineseFamilies(dc)) {
        Mapped candidate = Map(dc, family);
        if (candidate.has_cjk && candidate.has_file) {
          best = candidate;
          break;
        }
      }
    }
  }
  DeleteDC(dc);
  if (best.has_file) {
    found = best.file;
    found.has_cjk = best.has_cjk;
  }
  return found;
}

// SDL's file reading on Windows: a path in UTF-8, a small read-ahead buffer.
SDL_RWops *OpenFontFile(const std::string &path) { return SDL_RWFromFile(path.c_str(), "rb"); }

} // namespace kv2d::platform
