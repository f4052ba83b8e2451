// TwwExportOptions: the data grid's export of its visible fields, record by
// record, as delimited or fixed-width text, an HTML table or a SYLK sheet,
// into a file or onto the clipboard. Files are written in UTF-8 (the HTML
// declares it); values are quoted and escaped so that every one reads back whole.
#pragma once

#include "rtl/System.h"
#include "classes/Classes.h"

class TwwDBGrid;

QUILLA_ENUM(TwwGridExportType, wwgetTxt, wwgetHTML, wwgetSYLK, wwgetXML)
QUILLA_ENUM(TwwExportSaveOption, esoShowHeader, esoShowFooter, esoDynamicColors, esoShowTitle, esoDblQuoteFields,
            esoSaveSelectedOnly, esoAddControls, esoBestColFit, esoShowRecordNo, esoEmbedURL, esoShowAlternating,
            esoTransparentGrid, esoClipboard)
using TwwExportSaveOptions = Set<TwwExportSaveOption>;

class TwwExportOptions : public TPersistent {
  QUILLA_CLASS(TwwExportOptions, TPersistent)
 public:
  explicit TwwExportOptions(TwwDBGrid* Grid = nullptr) : FGrid(Grid) {}
  void Assign(TPersistent* Source) override;
  String Delimiter = ",";
  TwwGridExportType ExportType = wwgetTxt;
  // The set name, or the program's name followed by ".txt".
  String FileName() const;
  void SetFileName(const String& Value) { FFileName = Value; }
  int HTMLBorderWidth = 1;
  TwwExportSaveOptions Options{esoShowHeader, esoShowTitle, esoDblQuoteFields, esoShowAlternating};
  int OutputWidthinTwips = 0;
  String TitleName;

  // A value as the delimited text holds it.
  virtual String QuoteValue(const String& Text) const;
  // Writes the export; the dataset's position is kept.
  virtual void RunExport();

 private:
  String BuildText();
  TwwDBGrid* FGrid;
  String FFileName;
};
