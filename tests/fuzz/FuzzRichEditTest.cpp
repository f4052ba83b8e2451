// The data-aware rich edit given damaged rich text, as a field or a file
// would bring it: the control loads what it can (also the start of it, block
// by block), lays it out for printing, and keeps it in a form and reads it
// back, without crashing or hanging.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "classes/Streaming.h"
#include "rtl/Streams.h"
#include "vcl/Forms.h"
#include "wwriched.h"

namespace {

String Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  String out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

TEST(FuzzRichEdit, LoadPaginateAndStore) {
  InitApplication();
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(0, 0, 420, 300);
  auto* edit = new TwwDBRichEdit(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(8, 8, 390, 240);
  auto* stored = new TwwDBRichEdit(form.get());
  stored->SetParent(form.get());
  form->Show();
  fuzz::Run(
      "richedit", fuzz::ReadFixture("comctl/note-gbk.rtf"),
      [&](const std::string& bytes) {
        // The start of the text only, as a grid's cell reads it, then all.
        for (int limit : {2, 3, 0}) {
          TStringStream stream(bytes);
          edit->StreamInText(&stream, false, limit);
        }
        edit->LoadRichText(bytes);
        EXPECT_GE(edit->CountPages(), 1);
        // The stored content with a length that may claim more than is there.
        std::string data = bytes.substr(0, 256);
        const std::int32_t claimed = static_cast<std::int32_t>(bytes.size() * 7);
        const String text = "object Stored: TwwDBRichEdit\n  Data = {\n    " +
                            Hex(std::string(reinterpret_cast<const char*>(&claimed), 4) + data) + "\n  }\nend\n";
        ReadComponentText(text, stored);
      },
      600, 4);
}

}  // namespace
