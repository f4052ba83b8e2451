object wwLookupDlg: TwwLookupDlg
  Left = 200
  Top = 120
  BorderStyle = bsDialog
  Caption = 'Lookup'
  ClientHeight = 343
  ClientWidth = 344
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = [fsBold]
  KeyPreview = True
  OldCreateOrder = True
  OnCloseQuery = FormCloseQuery
  OnKeyDown = FormKeyDown
  OnKeyUp = FormKeyUp
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object SearchCharacterLabel: TLabel
    Left = 8
    Top = 8
    Width = 110
    Height = 13
    Caption = '&Search Characters'
  end
  object SortByLabel: TLabel
    Left = 8
    Top = 48
    Width = 60
    Height = 13
    Caption = 'Search &By'
    Visible = False
  end
  object wwDBGrid1: TwwDBGrid
    Left = 8
    Top = 84
    Width = 329
    Height = 209
    DataSource = DataSource1
    Options = [dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgAlwaysShowSelection, dgConfirmDelete, dgPerfectRowFit]
    TabOrder = 2
    TitleLines = 1
    TitleButtons = False
    TitleColor = clBtnFace
    ShowHorzScrollBar = True
    OnDblClick = wwDBGrid1DblClick
  end
  object wwIncrementalSearch1: TwwIncrementalSearch
    Left = 8
    Top = 24
    Width = 329
    Height = 20
    DataSource = DataSource1
    ShowHint = True
    TabOrder = 0
  end
  object StatusHeader: THeader
    Left = 56
    Top = 252
    Width = 185
    Height = 21
    Sections.Strings = (
      ''
      '')
    ShowHint = True
    Visible = False
  end
  object UserButtonPanel: TPanel
    Left = 8
    Top = 300
    Width = 329
    Height = 40
    BevelInner = bvRaised
    BevelOuter = bvLowered
    TabOrder = 3
    Visible = False
    object UserButton1: TButton
      Left = 12
      Top = 8
      Width = 89
      Height = 26
      Caption = 'UserButton1'
      TabOrder = 0
      Visible = False
      OnClick = UserButton1Click
    end
    object UserButton2: TButton
      Left = 124
      Top = 8
      Width = 89
      Height = 26
      Caption = 'UserButton2'
      TabOrder = 1
      Visible = False
      OnClick = UserButton2Click
    end
  end
  object DataSource1: TDataSource
    OnDataChange = DataSource1DataChange
    Left = 300
    Top = 4
  end
end
