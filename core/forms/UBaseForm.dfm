object BaseForm: TBaseForm
  Left = 300
  Top = 200
  BorderStyle = bsNone
  Caption = 'BaseForm'
  ClientHeight = 300
  ClientWidth = 400
  Color = clBtnFace
  Font.Charset = GB2312_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = '宋体'
  Font.Style = []
  KeyPreview = True
  OldCreateOrder = False
  Position = poScreenCenter
  OnClose = FormClose
  OnCreate = FormCreate
  OnKeyPress = FormKeyPress
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 12
  object suBaseForm: TsuiForm
    Left = 0
    Top = 0
    Width = 400
    Height = 300
    Color = clWhite
    Caption = 'BaseForm'
    UIStyle = WinXP
    BorderWidth = 3
    TitleBarButtons = <
      item
        ButtonType = suiControlBox
        Transparent = False
        Top = 2
      end
      item
        ButtonType = suiClose
        Transparent = False
        Top = 2
      end
      item
        ButtonType = suiMax
        Transparent = False
        Visible = False
        Top = 2
      end
      item
        ButtonType = suiMin
        Transparent = False
        Visible = False
        Top = 2
      end>
  end
  object AList: TActionList
    Left = 336
    Top = 40
    object atOK: TAction
      Caption = '确定(F5)'
      ShortCut = 116
    end
    object atClose: TAction
      Caption = '关闭(F4)'
      ShortCut = 115
      OnExecute = atCloseExecute
    end
  end
  object SysLeftPopu: TsuiPopupMenu
    Left = 336
    Top = 80
    object N1: TMenuItem
      Action = atClose
      Caption = '关闭'
    end
  end
end
