// Reading text into the rich edit from a stream in blocks: line breaks made
// CR LF, the first blocks only when a limit is given (a grid shows the start
// of a long text), and rich text that cannot be read taken as plain text.
#include <cstring>
#include <memory>
#include <string>

#include "comctl/RichEditApi.h"
#include "rtl/Streams.h"
#include "vcl/Graphics.h"
#include "wwriched.h"

namespace {

struct BlockReader {
  TStream* Stream = nullptr;
  int BlockLimit = 0;
  int Counter = 0;
  // A CR that ended the last block: a LF starting the next one belongs to it.
  bool PendingCR = false;
};

// One block: at most half the room asked for is read (every line break may
// grow to CR LF); with a block limit each block counts two, and the block
// that reaches the limit ends before the first group after the paragraph
// start, closing the text there.
DWORD ReadBlock(DWORD_PTR Cookie, BYTE* Buffer, LONG Size, LONG* Done) {
  auto* r = reinterpret_cast<BlockReader*>(Cookie);
  *Done = 0;
  try {
    if (r->BlockLimit > 0 && r->Counter >= r->BlockLimit) return 0;
    const LONG room = (Size - 2) / 2;
    if (room <= 0) return 0;
    std::string raw(static_cast<std::size_t>(room), '\0');
    const int got = r->Stream->Read(raw.data(), room);
    raw.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    if (r->BlockLimit > 0) ++r->Counter;
    const bool last = r->BlockLimit > 0 && r->Counter >= r->BlockLimit;
    std::string text;
    text.reserve(raw.size() * 2 + 2);
    std::size_t i = 0;
    if (r->PendingCR) {
      text += "\r\n";
      if (!raw.empty() && raw[0] == '\n') i = 1;
      r->PendingCR = false;
    }
    for (; i < raw.size(); ++i) {
      const char c = raw[i];
      if (c == '\r') {
        if (i + 1 == raw.size() && !last && got == room) {
          r->PendingCR = true;
          break;
        }
        text += "\r\n";
        if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      } else if (c == '\n') {
        text += "\r\n";
      } else {
        text += c;
      }
    }
    if (last) {
      const std::size_t pard = text.find("\\pard");
      const std::size_t brace = pard == std::string::npos ? pard : text.find('{', pard);
      if (r->Counter > 1 && brace != std::string::npos) {
        text[brace] = '}';
        text.resize(brace + 1);
      }
    }
    std::memcpy(Buffer, text.data(), text.size());
    *Done = static_cast<LONG>(text.size());
    if (r->BlockLimit > 0) ++r->Counter;
    return 0;
  } catch (...) {
    return 1;
  }
}

}  // namespace

void TwwCustomRichEdit::StreamInText(TStream* Stream, bool Selection, int BlockLimit) {
  const bool plain = PlainText();
  const std::int64_t start = Stream->Position();
  auto read = [&](bool asText) {
    BlockReader reader;
    reader.Stream = Stream;
    reader.BlockLimit = BlockLimit;
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&reader);
    es.pfnCallback = ReadBlock;
    const WPARAM format = (asText ? SF_TEXT : SF_RTF) | (Selection ? SFF_SELECTION : 0);
    SendMessage(Handle(), EM_STREAMIN, format, reinterpret_cast<LPARAM>(&es));
    return es.dwError == 0;
  };
  if (read(plain) || plain || Selection) return;
  Stream->SetPosition(start);
  if (!read(true)) throw EOutOfResources("Failed to Load Stream");
}

void TwwDBRichEdit::LoadFromFieldStream(TField* AField, int BlockLimit) {
  std::unique_ptr<TStream> blob(AField->DataSet()->CreateBlobStream(AField, bmRead));
  if (PlainText()) {
    StreamInText(blob.get(), false, BlockLimit);
  } else {
    // Read as text first (a cut block is not whole rich text), then that
    // text again as rich text.
    SetPlainText(true);
    TMemoryStream text;
    try {
      StreamInText(blob.get(), false, BlockLimit);
      Lines()->SaveToStream(&text);
    } catch (...) {
      SetPlainText(false);
      throw;
    }
    SetPlainText(false);
    Lines()->Clear();
    text.SetPosition(0);
    StreamInText(&text, true, 0);
  }
  FContentLoaded = false;
}
