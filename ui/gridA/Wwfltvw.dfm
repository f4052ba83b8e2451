object wwFilterDialogView: TwwFilterDialogView
  Left = 200
  Top = 120
  BorderStyle = bsDialog
  Caption = 'Show Search Summary'
  ClientHeight = 206
  ClientWidth = 481
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = [fsBold]
  OldCreateOrder = True
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object StringGrid1: TStringGrid
    Left = 8
    Top = 8
    Width = 464
    Height = 160
    ColCount = 3
    DefaultRowHeight = 18
    FixedCols = 0
    RowCount = 2
    ScrollBars = ssVertical
    TabStop = False
  end
end
