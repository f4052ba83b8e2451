inherited OrderMemoForm: TOrderMemoForm
  Caption = '项目备注'
  ClientHeight = 250
  ClientWidth = 420
  inherited suBaseForm: TsuiForm
    Width = 420
    Height = 250
    Caption = '项目备注'
    object gbMemo: TsuiGroupBox
      Left = 14
      Top = 36
      Width = 392
      Height = 168
      Caption = '备注信息'
      TabOrder = 2
      UIStyle = WinXP
      object Label1: TLabel
        Left = 16
        Top = 30
        Width = 60
        Height = 12
        Caption = '项目名称：'
        Transparent = True
      end
      object lbMenuName: TLabel
        Left = 80
        Top = 30
        Width = 12
        Height = 12
        Caption = '--'
        Font.Charset = GB2312_CHARSET
        Font.Color = clNavy
        Font.Height = -12
        Font.Name = '宋体'
        Font.Style = [fsBold]
        ParentFont = False
        Transparent = True
      end
      object Label2: TLabel
        Left = 16
        Top = 60
        Width = 60
        Height = 12
        Caption = '项目备注：'
        Transparent = True
      end
      inline MenoFr: TMenoInfoFrame
        Left = 80
        Top = 56
        Width = 296
        Height = 52
        TabOrder = 0
        inherited cbMemoInfo: TsuiComboBox
          Width = 296
        end
        inherited etMemoInfo: TsuiEdit
          Width = 296
        end
      end
      object btClear: TsuiButton
        Left = 80
        Top = 120
        Width = 64
        Height = 25
        Caption = '清空'
        TabOrder = 1
        TabStop = False
        UIStyle = WinXP
        OnClick = btClearClick
      end
      object cbAllApp: TsuiCheckBox
        Left = 156
        Top = 124
        Width = 180
        Height = 17
        Caption = '应用此备注到整个订单'
        TabOrder = 2
        UIStyle = WinXP
      end
    end
    inherited btOK: TsuiButton
      Left = 238
      Top = 212
      TabOrder = 0
    end
    inherited btClose: TsuiButton
      Left = 326
      Top = 212
      TabOrder = 1
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      OnExecute = atOKExecute
    end
  end
end
