inherited KCGLMDMainForm: TKCGLMDMainForm
  inherited plToolBarBase: TPanel
    object btTempOrderAppend: TsuiButton
      Left = 620
      Top = 7
      Width = 96
      Height = 30
      Action = atTempOrderAppendBase
      TabOrder = 6
      TabStop = False
      UIStyle = WinXP
    end
    object btGZCheckout: TsuiButton
      Left = 722
      Top = 7
      Width = 96
      Height = 30
      Action = atGZCheckoutBase
      TabOrder = 7
      TabStop = False
      UIStyle = WinXP
    end
    object btMemberInfo: TsuiButton
      Left = 824
      Top = 7
      Width = 96
      Height = 30
      Action = atMemberInfoBase
      TabOrder = 8
      TabStop = False
      UIStyle = WinXP
    end
  end
  inherited scBase: TsuiSideChannel
    inherited pgLeftBase: TsuiPageControl
      inherited tsStatusBase: TsuiTabSheet
        Caption = '暂挂单'
      end
    end
  end
  inherited plQuickInputBase: TPanel
    inherited lbQuickInputBase: TLabel
      Caption = '挂单编号：'
    end
  end
  inherited fcStatusBarBase: TfcStatusBar
    Panels = <
      item
        Font.Charset = GB2312_CHARSET
        Font.Height = -12
        Font.Name = '宋体'
        Font.Style = [fsBold]
        Name = 'Panel0'
        Text = 'F1-快速输入；F2-挂单；F3-增加消费；F6-订单结账；F7-打开钱箱'
        Width = '420'
      end
      item
        Component = plQuickInputBase
        Name = 'Panel1'
        Width = '250'
      end
      item
        Font.Charset = GB2312_CHARSET
        Font.Color = clRed
        Font.Height = -12
        Font.Name = '宋体'
        Font.Style = [fsBold]
        Name = 'Panel2'
        Text = '操作员:'
        Width = '160'
      end
      item
        Component = lpMsgBar
        Name = 'Panel3'
        Width = '50'
      end>
  end
  inherited alMainBase: TActionList
    inherited atStartOrderBase: TAction
      Caption = '挂单[F2]'
    end
    inherited atQuickInputBase: TAction
      OnExecute = atQuickInputBaseExecute
    end
  end
  inherited MainMenuBase: TMainMenu
    inherited mnGuestBase: TMenuItem
      object miOutSell: TMenuItem
        Action = atOutSellBase
      end
    end
    inherited mnCheckoutBase: TMenuItem
      object miTempOrderAppend: TMenuItem
        Action = atTempOrderAppendBase
      end
    end
    inherited mnSystemBase: TMenuItem
      inherited miPosPrinterBase: TMenuItem
        Visible = False
      end
    end
  end
end
