inherited SysDataToolForm: TSysDataToolForm
  Caption = '公司内部数据工具'
  ClientHeight = 300
  ClientWidth = 460
  inherited suBaseForm: TsuiForm
    Width = 460
    Height = 300
    Caption = '公司内部数据工具'
    object rdDeleteAllData: TsuiRadioButton
      Left = 40
      Top = 170
      Width = 380
      Height = 17
      Caption = '删除数据库所有记录，为初始化状态数据库"InitDB.dat"'
      TabOrder = 4
      UIStyle = WinXP
    end
    inherited lbNote: TLabel
      Top = 216
      Caption = '注：只有公司软件部内部使用'
    end
    inherited btOK: TsuiButton
      Left = 256
      Top = 254
    end
    inherited btClose: TsuiButton
      Left = 352
      Top = 254
    end
  end
end
