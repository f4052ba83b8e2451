// A scratch database per test with the tables a test asks for, opened through
// the program's kind of connection, and a query class that publishes the
// family's lists (ControlType, PictureMasks) as the grid-family datasets do.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "db/ADODB.h"
#include "rtl/Strings.h"

class TListedQuery : public TADOQuery {
  QUILLA_CLASS(TListedQuery, TADOQuery)
 public:
  explicit TListedQuery(TComponent* AOwner);
  TStrings* ControlType() const { return FControlType.get(); }
  void SetControlType(TStrings* Value) { FControlType->Assign(Value); }
  TStrings* PictureMasks() const { return FPictureMasks.get(); }
  void SetPictureMasks(TStrings* Value) { FPictureMasks->Assign(Value); }

 private:
  std::unique_ptr<TStringList> FControlType = std::make_unique<TStringList>();
  std::unique_ptr<TStringList> FPictureMasks = std::make_unique<TStringList>();
};

class GridADbTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs statements on the scratch database (before or after opening).
  void Run(const String& sql);
  // A query of the connection opened on `select`.
  TListedQuery* Open(const String& select);

  String Path;
  std::unique_ptr<TComponent> Owner;
  TADOConnection* Conn = nullptr;
};

// Runs f while every message box is answered with Enter as it comes up;
// returns the texts of the boxes shown.
std::vector<String> AnsweringBoxes(const std::function<void()>& f);

// Puts a text into the focused edit as the person would: typed, or pasted
// from the clipboard with Ctrl+V.
void TypeOrPaste(const String& Text, bool Paste);
