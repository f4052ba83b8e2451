object PrintPreviewForm: TPrintPreviewForm
  Left = 120
  Top = 60
  Width = 800
  Height = 600
  Caption = '打印预览'
  Color = clBtnFace
  Font.Charset = GB2312_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = '宋体'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnCloseQuery = FormCloseQuery
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 12
  object pnlTools: TPanel
    Left = 0
    Top = 0
    Width = 792
    Height = 40
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 0
    object lPageinfo: TLabel
      Left = 656
      Top = 14
      Width = 120
      Height = 12
      Caption = '第 1 页 共 1 页'
    end
    object btPrinterSetup: TButton
      Left = 8
      Top = 8
      Width = 75
      Height = 25
      Caption = '打印设置'
      TabOrder = 0
      OnClick = btPrinterSetupClick
    end
    object btStop: TButton
      Left = 88
      Top = 8
      Width = 75
      Height = 25
      Caption = '停止'
      TabOrder = 1
      OnClick = btStopClick
    end
    object btPrevious: TButton
      Left = 168
      Top = 8
      Width = 75
      Height = 25
      Action = atPrevious
      TabOrder = 2
    end
    object btNext: TButton
      Left = 248
      Top = 8
      Width = 75
      Height = 25
      Action = atNext
      TabOrder = 3
    end
    object btPrint: TButton
      Left = 328
      Top = 8
      Width = 75
      Height = 25
      Action = atPrint
      TabOrder = 4
    end
    object btClose: TButton
      Left = 408
      Top = 8
      Width = 75
      Height = 25
      Action = atClose
      TabOrder = 5
    end
    object btSave: TButton
      Left = 488
      Top = 8
      Width = 75
      Height = 25
      Action = atSave
      TabOrder = 6
      Visible = False
    end
    object btZoomIn: TButton
      Left = 488
      Top = 8
      Width = 50
      Height = 25
      Hint = '放大（+）'
      Caption = '放大'
      TabOrder = 7
      OnClick = btZoomInClick
    end
    object btZoomOut: TButton
      Left = 542
      Top = 8
      Width = 50
      Height = 25
      Hint = '缩小（-）'
      Caption = '缩小'
      TabOrder = 8
      OnClick = btZoomOutClick
    end
    object btPageWidth: TButton
      Left = 596
      Top = 8
      Width = 50
      Height = 25
      Caption = '页宽'
      TabOrder = 9
      OnClick = btPageWidthClick
    end
  end
  object PBox: TPreviewBox
    Left = 0
    Top = 40
    Width = 792
    Height = 526
    Align = alClient
    TabOrder = 1
    OnPrinterPreviewChanged = PBoxPrinterPreviewChanged
  end
  object GridPrint: TPrintDBGridEh
    Options = [pghFitGridToPageWidth, pghRowAutoStretch, pghFitingByColWidths]
    Page.BottomMargin = 1
    Page.LeftMargin = 1
    Page.RightMargin = 1
    Page.TopMargin = 1
    PageFooter.CenterText.Strings = (
      '第 1 页')
    PageFooter.Font.Charset = GB2312_CHARSET
    PageFooter.Font.Color = clWindowText
    PageFooter.Font.Height = -13
    PageFooter.Font.Name = '宋体'
    PageFooter.Font.Style = []
    PageHeader.CenterText.Strings = (
      ''
      ''
      '日营业报表')
    PageHeader.Font.Charset = GB2312_CHARSET
    PageHeader.Font.Color = clWindowText
    PageHeader.Font.Height = -13
    PageHeader.Font.Name = '宋体'
    PageHeader.Font.Style = []
    PrintFontName = '宋体'
    Units = MM
    Left = 24
    Top = 64
  end
  object alPreview: TActionList
    Left = 64
    Top = 64
    object atPrint: TAction
      Caption = '打印'
      ShortCut = 116
      OnExecute = atPrintExecute
    end
    object atPrevious: TAction
      Caption = '前一页'
      OnExecute = atPreviousExecute
    end
    object atNext: TAction
      Caption = '后一页'
      OnExecute = atNextExecute
    end
    object atClose: TAction
      Caption = '关闭'
      ShortCut = 115
      OnExecute = atCloseExecute
    end
    object atSave: TAction
      Caption = '保存'
      Hint = '保存为EXCEL'
    end
  end
end
