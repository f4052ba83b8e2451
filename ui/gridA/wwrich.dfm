object wwRichEditForm: TwwRichEditForm
  Left = 160
  Top = 100
  Width = 610
  Height = 455
  HorzScrollBar.Visible = False
  VertScrollBar.Visible = False
  Caption = 'Edit Rich Text'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  KeyPreview = True
  Menu = MainMenu1
  Position = poDesigned
  OnClose = FormClose
  OnCloseQuery = FormCloseQuery
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  OnKeyPress = FormKeyPress
  OnKeyUp = FormKeyUp
  OnResize = FormResize
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object ToolBarBevel: TBevel
    Left = 0
    Top = 0
    Width = 602
    Height = 2
    Align = alTop
    Shape = bsTopLine
  end
  object Toolbar: TPanel
    Left = 0
    Top = 2
    Width = 602
    Height = 24
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 0
    object NewButton: TSpeedButton
      Left = 7
      Top = 1
      Width = 23
      Height = 22
      Flat = True
      OnClick = NewButtonClick
    end
    object PrintButton: TSpeedButton
      Left = 30
      Top = 1
      Width = 23
      Height = 22
      Flat = True
      OnClick = PrintButtonClick
    end
    object Bevel1: TBevel
      Left = 56
      Top = 2
      Width = 2
      Height = 20
      Shape = bsLeftLine
    end
    object FindButton: TSpeedButton
      Left = 61
      Top = 1
      Width = 23
      Height = 22
      Flat = True
      OnClick = FindButtonClick
    end
    object SpellButton: TSpeedButton
      Left = 84
      Top = 1
      Width = 23
      Height = 22
      Flat = True
      OnClick = SpellButtonClick
    end
    object ToolbarBevel1: TBevel
      Left = 110
      Top = 2
      Width = 2
      Height = 20
      Shape = bsLeftLine
    end
    object CutButton: TSpeedButton
      Left = 115
      Top = 1
      Width = 23
      Height = 22
      Flat = True
      OnClick = CutButtonClick
    end
    object CopyButton: TSpeedButton
      Left = 138
      Top = 1
      Width = 23
      Height = 22
      Flat = True
      OnClick = CopyButtonClick
    end
    object PasteButton: TSpeedButton
      Left = 161
      Top = 1
      Width = 23
      Height = 22
      Flat = True
      OnClick = PasteButtonClick
    end
    object Bevel2: TBevel
      Left = 187
      Top = 2
      Width = 2
      Height = 20
      Shape = bsLeftLine
    end
    object UndoButton: TSpeedButton
      Left = 192
      Top = 1
      Width = 23
      Height = 22
      Flat = True
      OnClick = UndoButtonClick
    end
    object RedoButton: TSpeedButton
      Left = 215
      Top = 1
      Width = 23
      Height = 22
      Flat = True
      OnClick = RedoButtonClick
    end
    object UserButtonBevel: TBevel
      Left = 241
      Top = 2
      Width = 2
      Height = 20
      Shape = bsLeftLine
      Visible = False
    end
    object LoadButton1: TSpeedButton
      Left = 415
      Top = 1
      Width = 23
      Height = 22
      Visible = False
      OnClick = LoadButton1Click
    end
    object SaveAsButton: TSpeedButton
      Left = 437
      Top = 1
      Width = 23
      Height = 22
      Visible = False
      OnClick = SaveAsButtonClick
    end
  end
  object FormatBarBevel: TBevel
    Left = 0
    Top = 26
    Width = 602
    Height = 2
    Align = alTop
    Shape = bsTopLine
  end
  object FormatBar: TPanel
    Left = 0
    Top = 28
    Width = 602
    Height = 26
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 1
    object FontNameCombo: TwwDBComboBox
      Left = 6
      Top = 2
      Width = 241
      Height = 21
      DropDownCount = 20
      Sorted = True
      TabOrder = 0
      OnDropDown = FontNameComboDropDown
      OnCloseUp = FontNameComboCloseUp
    end
    object FontSizeCombo: TwwDBComboBox
      Left = 255
      Top = 2
      Width = 50
      Height = 21
      DropDownCount = 8
      TabOrder = 1
      OnCloseUp = FontSizeComboCloseUp
      Items.Strings = (
        '8'
        '9'
        '10'
        '11'
        '12'
        '14'
        '16'
        '18'
        '20'
        '22'
        '24'
        '26'
        '28'
        '36'
        '48'
        '72')
    end
    object BoldButton: TSpeedButton
      Left = 313
      Top = 2
      Width = 23
      Height = 22
      AllowAllUp = True
      GroupIndex = 1
      Flat = True
      OnMouseDown = BoldButtonMouseDown
      OnClick = BoldButtonClick
    end
    object ItalicButton: TSpeedButton
      Left = 336
      Top = 2
      Width = 23
      Height = 22
      AllowAllUp = True
      GroupIndex = 3
      Flat = True
      OnMouseDown = BoldButtonMouseDown
      OnClick = ItalicButtonClick
    end
    object UnderlineButton: TSpeedButton
      Left = 359
      Top = 2
      Width = 23
      Height = 22
      AllowAllUp = True
      GroupIndex = 2
      Flat = True
      OnMouseDown = BoldButtonMouseDown
      OnClick = UnderlineButtonClick
    end
    object ColorButton: TSpeedButton
      Left = 382
      Top = 2
      Width = 23
      Height = 22
      Flat = True
      OnClick = ColorButtonClick
    end
    object Bevel3: TBevel
      Left = 408
      Top = 2
      Width = 2
      Height = 20
      Shape = bsLeftLine
    end
    object LeftButton: TSpeedButton
      Left = 413
      Top = 2
      Width = 23
      Height = 22
      GroupIndex = 4
      Flat = True
      OnClick = LeftButtonClick
    end
    object CenterButton: TSpeedButton
      Left = 436
      Top = 2
      Width = 23
      Height = 22
      GroupIndex = 4
      Flat = True
      OnClick = CenterButtonClick
    end
    object RightButton: TSpeedButton
      Left = 459
      Top = 2
      Width = 23
      Height = 22
      GroupIndex = 4
      Flat = True
      OnClick = RightButtonClick
    end
    object JustifyButton: TSpeedButton
      Left = 482
      Top = 2
      Width = 23
      Height = 22
      GroupIndex = 4
      Flat = True
      OnClick = JustifyButtonClick
    end
    object Bevel4: TBevel
      Left = 508
      Top = 2
      Width = 2
      Height = 20
      Shape = bsLeftLine
    end
    object BulletButton: TSpeedButton
      Left = 512
      Top = 2
      Width = 23
      Height = 22
      AllowAllUp = True
      GroupIndex = 5
      Flat = True
      OnMouseDown = BoldButtonMouseDown
      OnClick = BulletButtonClick
    end
    object HighlightButton: TSpeedButton
      Left = 536
      Top = 2
      Width = 23
      Height = 22
      AllowAllUp = True
      GroupIndex = 5
      Flat = True
      OnClick = HighlightButtonClick
    end
  end
  object RulerBevel: TBevel
    Left = 0
    Top = 54
    Width = 602
    Height = 2
    Shape = bsTopLine
  end
  object StatusBar: TStatusBar
    Left = 0
    Top = 390
    Width = 602
    Height = 19
    Align = alNone
    Panels = <
      item
        Bevel = pbNone
        Width = 300
      end
      item
        Width = 32
      end
      item
        Width = 32
      end
      item
        Bevel = pbNone
        Width = 18
      end>
    SimplePanel = False
  end
  object PrintDialog1: TPrintDialog
  end
  object OpenDialog1: TOpenDialog
    Filter = 'Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT'
  end
  object SaveDialog1: TSaveDialog
    DefaultExt = 'rtf'
    Filter = 'Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT'
  end
  object MainMenu1: TMainMenu
    object File1: TMenuItem
      Caption = '&File'
      object Load1: TMenuItem
        Caption = '&Load'
        ImageIndex = 1
        OnClick = Load1Click
      end
      object SaveAs1: TMenuItem
        Caption = 'Save &As'
        ImageIndex = 2
        OnClick = SaveAs1Click
      end
      object SaveExit1: TMenuItem
        Caption = '&Save and Exit'
        ShortCut = 16467
        OnClick = SaveExit1Click
      end
      object FileSep1: TMenuItem
        Caption = '-'
      end
      object Print1: TMenuItem
        Caption = '&Print'
        ImageIndex = 3
        ShortCut = 16464
        OnClick = Print1Click
      end
      object PageSetup1: TMenuItem
        Caption = 'Page Set&up'
        OnClick = PageSetup1Click
      end
      object FileSep2: TMenuItem
        Caption = '-'
      end
      object Exit1: TMenuItem
        Caption = 'E&xit'
        OnClick = Exit1Click
      end
    end
    object Edit1: TMenuItem
      Caption = '&Edit'
      OnClick = Edit1Click
      object Undo1: TMenuItem
        Caption = '&Undo'
        ImageIndex = 4
        ShortCut = 16474
        OnClick = Undo1Click
      end
      object Redo1: TMenuItem
        Caption = '&Redo'
        ImageIndex = 5
        ShortCut = 16473
        OnClick = Redo1Click
      end
      object EditSep1: TMenuItem
        Caption = '-'
      end
      object Cut1: TMenuItem
        Caption = 'Cu&t'
        ImageIndex = 7
        ShortCut = 16472
        OnClick = Cut1Click
      end
      object Copy1: TMenuItem
        Caption = '&Copy'
        ImageIndex = 8
        ShortCut = 16451
        OnClick = Copy1Click
      end
      object Paste1: TMenuItem
        Caption = '&Paste'
        ImageIndex = 6
        ShortCut = 16470
        OnClick = Paste1Click
      end
      object Clear1: TMenuItem
        Caption = 'Cle&ar'
        OnClick = Clear1Click
      end
      object SelectAll1: TMenuItem
        Caption = 'Select A&ll'
        ShortCut = 16449
        OnClick = SelectAll1Click
      end
      object EditSep2: TMenuItem
        Caption = '-'
      end
      object Find1: TMenuItem
        Caption = '&Find'
        ImageIndex = 9
        ShortCut = 16454
        OnClick = Find1Click
      end
      object FindNext1: TMenuItem
        Caption = 'Find &Next'
        ShortCut = 114
        OnClick = FindNext1Click
      end
      object Replace1: TMenuItem
        Caption = 'R&eplace'
        ShortCut = 16456
        OnClick = Replace1Click
      end
    end
    object View1: TMenuItem
      Caption = '&View'
      object Toolbar1: TMenuItem
        Caption = '&Toolbar'
        Checked = True
        OnClick = Toolbar1Click
      end
      object FormatBar1: TMenuItem
        Caption = '&Format Bar'
        Checked = True
        OnClick = FormatBar1Click
      end
      object StatusBar1: TMenuItem
        Caption = '&Status Bar'
        Checked = True
        OnClick = StatusBar1Click
      end
      object Ruler1: TMenuItem
        Caption = '&Ruler'
        Checked = True
        OnClick = Ruler1Click
      end
      object OptionsSep: TMenuItem
        Caption = '-'
        Visible = False
      end
      object Options1: TMenuItem
        Caption = '&Options'
        Visible = False
      end
    end
    object Insert1: TMenuItem
      Caption = '&Insert'
      object DateandTime1: TMenuItem
        Caption = 'Date and Time'
        Visible = False
      end
      object InsertObject1: TMenuItem
        Caption = '&Object...'
        OnClick = InsertObject1Click
      end
    end
    object Format1: TMenuItem
      Caption = 'F&ormat'
      object Font1: TMenuItem
        Caption = '&Font'
        ImageIndex = 11
        OnClick = Font1Click
      end
      object BulletStyle1: TMenuItem
        Caption = '&Bullet Style'
        ImageIndex = 10
        OnClick = BulletStyle1Click
      end
      object Paragraph1: TMenuItem
        Caption = '&Paragraph'
        ImageIndex = 12
        OnClick = Paragraph1Click
      end
      object Tabs1: TMenuItem
        Caption = '&Tabs'
        OnClick = Tabs1Click
      end
    end
    object Help1: TMenuItem
      Caption = 'Help'
      Visible = False
    end
    object Tools1: TMenuItem
      Caption = '&Tools'
      object Spelling1: TMenuItem
        Caption = '&Spelling'
        ImageIndex = 0
        OnClick = Spelling1Click
      end
    end
  end
  object ImageList1: TImageList
  end
  object PopupMenu1: TPopupMenu
    object ColorBlack: TMenuItem
      Tag = 0
      Caption = 'Black'
    end
    object ColorMaroon: TMenuItem
      Tag = 128
      Caption = 'Maroon'
    end
    object ColorGreen: TMenuItem
      Tag = 32768
      Caption = 'Green'
    end
    object ColorOlive: TMenuItem
      Tag = 32896
      Caption = 'Olive'
    end
    object ColorNavy: TMenuItem
      Tag = 8388608
      Caption = 'Navy'
    end
    object ColorPurple: TMenuItem
      Tag = 8388736
      Caption = 'Purple'
    end
    object ColorTeal: TMenuItem
      Tag = 8421376
      Caption = 'Teal'
    end
    object ColorGray: TMenuItem
      Tag = 8421504
      Caption = 'Gray'
    end
    object ColorSilver: TMenuItem
      Tag = 12632256
      Caption = 'Silver'
    end
    object ColorRed: TMenuItem
      Tag = 255
      Caption = 'Red'
    end
    object ColorLime: TMenuItem
      Tag = 65280
      Caption = 'Lime'
    end
    object ColorYellow: TMenuItem
      Tag = 65535
      Caption = 'Yellow'
    end
    object ColorBlue: TMenuItem
      Tag = 16711680
      Caption = 'Blue'
    end
    object ColorFuchsia: TMenuItem
      Tag = 16711935
      Caption = 'Fuchsia'
    end
    object ColorAqua: TMenuItem
      Tag = 16776960
      Caption = 'Aqua'
    end
    object ColorWhite: TMenuItem
      Tag = 16777215
      Caption = 'White'
    end
    object ColorAutomatic: TMenuItem
      Tag = 0
      Caption = 'Automatic'
    end
  end
end
