object frmInput: TfrmInput
  Left = 300
  Top = 200
  BorderStyle = bsDialog
  Caption = 'frmInput'
  ClientHeight = 178
  ClientWidth = 254
  Color = clBtnFace
  Constraints.MinHeight = 54
  Constraints.MinWidth = 130
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 254
    Height = 178
    FileTheme = nil
    UIStyle = DeepBlue
    UIStyleAutoUpdateSub = True
    BorderColor = clBlack
    BorderWidth = 1
    Color = 15263976
    Caption = 'frmInput'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 2
      end>
    TitleBarDrawAppIcon = False
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWhite
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    object lbl_prompt: TLabel
      Left = 16
      Top = 48
      Width = 57
      Height = 13
      Caption = 'User name:'
      Transparent = True
    end
    object edt_value: TsuiEdit
      Left = 16
      Top = 68
      Width = 209
      Height = 21
      UIStyle = DeepBlue
      TabOrder = 0
    end
    object btn1: TsuiButton
      Left = 40
      Top = 116
      Width = 73
      Height = 25
      Caption = 'OK'
      UIStyle = DeepBlue
      Default = True
      ModalResult = 1
      TabOrder = 1
    end
    object btn2: TsuiButton
      Left = 136
      Top = 116
      Width = 73
      Height = 25
      Caption = 'Cancel'
      UIStyle = DeepBlue
      Cancel = True
      ModalResult = 2
      TabOrder = 2
    end
  end
end
