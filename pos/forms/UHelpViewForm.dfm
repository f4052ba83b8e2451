inherited HelpViewForm: THelpViewForm
  Caption = '系统帮助'
  ClientHeight = 560
  ClientWidth = 640
  inherited suBaseForm: TsuiForm
    Width = 640
    Height = 560
    Caption = '系统帮助'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 2
      end>
    object mmGuide: TMemo
      Left = 10
      Top = 34
      Width = 620
      Height = 476
      Font.Charset = GB2312_CHARSET
      Font.Height = -14
      Font.Name = '宋体'
      ParentFont = False
      ReadOnly = True
      ScrollBars = ssBoth
      WordWrap = False
      TabOrder = 0
    end
    object btClose: TsuiButton
      Left = 550
      Top = 522
      Width = 80
      Height = 27
      Action = atClose
      Caption = '关闭(F4)'
      TabOrder = 1
      UIStyle = WinXP
    end
  end
end
