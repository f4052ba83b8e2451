object wwMemoDlg: TwwMemoDlg
  Left = 200
  Top = 120
  Caption = 'Dialog'
  ClientHeight = 368
  ClientWidth = 553
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = [fsBold]
  OldCreateOrder = True
  Position = poScreenCenter
  OnCloseQuery = FormCloseQuery
  OnResize = ResizeControls
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object Memo: TMemo
    Left = 6
    Top = 6
    Width = 541
    Height = 310
    ScrollBars = ssVertical
    TabOrder = 0
    WantTabs = True
    OnKeyDown = MemoKeyDown
  end
  object UserButtonPanel: TPanel
    Left = 5
    Top = 318
    Width = 200
    Height = 33
    BevelOuter = bvNone
    TabOrder = 3
    Visible = False
    object UserButton1: TButton
      Left = 10
      Top = 4
      Width = 75
      Height = 25
      TabOrder = 0
      Visible = False
      OnClick = UserButton1Click
    end
    object UserButton2: TButton
      Left = 100
      Top = 4
      Width = 75
      Height = 25
      TabOrder = 1
      Visible = False
      OnClick = UserButton2Click
    end
  end
  object PopupMenu1: TPopupMenu
  end
end
