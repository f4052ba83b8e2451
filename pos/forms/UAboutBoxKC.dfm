inherited AboutBoxKC: TAboutBoxKC
  Caption = '关于Quilla管理系统'
  ClientHeight = 230
  ClientWidth = 400
  inherited suBaseForm: TsuiForm
    Width = 400
    Height = 230
    Caption = '关于Quilla管理系统'
    OnClick = suBaseFormClick
    object imgAbout: TImage
      Left = 20
      Top = 48
      Width = 120
      Height = 120
      OnClick = suBaseFormClick
    end
    object lbProduct: TLabel
      Left = 160
      Top = 56
      Width = 200
      Height = 19
      Caption = 'Quilla管理软件'
      Font.Charset = GB2312_CHARSET
      Font.Color = clNavy
      Font.Height = -19
      Font.Name = '宋体'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object AboutVersion: TLabel
      Left = 160
      Top = 92
      Width = 220
      Height = 21
      Caption = 'V3.6'
      Font.Charset = GB2312_CHARSET
      Font.Color = clRed
      Font.Height = -21
      Font.Name = '宋体'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object lbCopyright: TLabel
      Left = 160
      Top = 134
      Width = 220
      Height = 12
      Caption = 'Zelto软件 版权所有'
      Transparent = True
    end
    object btClose: TsuiButton
      Left = 300
      Top = 184
      Width = 80
      Height = 27
      Action = atClose
      Caption = '关闭(F4)'
      TabOrder = 0
      UIStyle = WinXP
    end
  end
end
