inherited MemberEditZYForm: TMemberEditZYForm
  inherited suBaseForm: TsuiForm
    object Label12: TLabel
      Left = 274
      Top = 208
      Width = 60
      Height = 12
      Caption = '会员等级：'
    end
    inline frMemTypeList: TMemberTypeListFrame
      Left = 338
      Top = 204
      Width = 150
      Height = 22
      TabOrder = 12
      inherited cbMemType: TsuiComboBox
        OnChange = frMemTypeListcbMemTypeChange
      end
    end
    object Label13: TLabel
      Left = 20
      Top = 296
      Width = 60
      Height = 12
      Caption = '打折比率：'
    end
    object etMemDiscount: TsuiDBEdit
      Left = 84
      Top = 292
      Width = 150
      Height = 20
      DataField = 'MemDiscount'
      TabOrder = 13
      UIStyle = WinXP
    end
    object Label14: TLabel
      Left = 250
      Top = 296
      Width = 84
      Height = 12
      Caption = '会员可用金额：'
    end
    object etStoreMoney: TsuiDBEdit
      Left = 338
      Top = 292
      Width = 150
      Height = 20
      DataField = 'StoreMoney'
      TabOrder = 14
      UIStyle = WinXP
      Enabled = False
      ReadOnly = True
    end
    object Label15: TLabel
      Left = 338
      Top = 318
      Width = 144
      Height = 12
      Caption = '注:需要通过充值功能充值'
      Font.Charset = GB2312_CHARSET
      Font.Color = clRed
      Font.Height = -12
      Font.Name = '宋体'
      Font.Style = []
      ParentFont = False
    end
  end
end
