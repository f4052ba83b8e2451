// A shown form holding one data-aware rich edit with a line of text, for the
// tests of the rich edit's dialogs and windows.
#pragma once

#include <memory>

#include "comctl/RichEditApi.h"
#include "vcl/Forms.h"
#include "wwriched.h"

struct RichHost {
  explicit RichHost(const String& Text = "第一段文字") {
    InitApplication();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(40, 40, 420, 300);
    Edit = new TwwDBRichEdit(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetBounds(8, 8, 390, 240);
    Edit->SetText(Text);
    Edit->SetModified(false);
    Form->Show();
    Application->ProcessMessages();
  }
  PARAFORMAT2 Format() {
    PARAFORMAT2 pf;
    Edit->GetParaFormat(pf);
    return pf;
  }
  std::unique_ptr<TForm> Form;
  TwwDBRichEdit* Edit = nullptr;
};
