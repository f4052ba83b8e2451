inherited DateToolForm: TDateToolForm
  Caption = '数据管理'
  ClientHeight = 280
  ClientWidth = 400
  OnCreate = FormCreate
  inherited suBaseForm: TsuiForm
    Width = 400
    Height = 280
    Caption = '数据管理'
    object rbInitDB: TsuiRadioButton
      Left = 40
      Top = 50
      Width = 300
      Height = 17
      Caption = '数据库初始化'
      TabOrder = 0
      UIStyle = WinXP
    end
    object rdDeleteOrderDate: TsuiRadioButton
      Left = 40
      Top = 80
      Width = 300
      Height = 17
      Caption = '删除所有营业数据'
      TabOrder = 1
      UIStyle = WinXP
    end
    object rdDeleteSysLog: TsuiRadioButton
      Left = 40
      Top = 110
      Width = 300
      Height = 17
      Caption = '删除所有系统日志数据'
      TabOrder = 2
      UIStyle = WinXP
    end
    object rdDeleteTriansmitLog: TsuiRadioButton
      Left = 40
      Top = 140
      Width = 300
      Height = 17
      Caption = '删除所有无线点菜终端数据'
      TabOrder = 3
      UIStyle = WinXP
    end
    object lbNote: TLabel
      Left = 40
      Top = 200
      Width = 200
      Height = 12
      Caption = '注：只有“Admin”用户才有此权限。'
      Font.Charset = GB2312_CHARSET
      Font.Color = clRed
      Font.Height = -12
      Font.Name = '宋体'
      Font.Style = []
      ParentFont = False
      Transparent = True
    end
    object btOK: TsuiButton
      Left = 196
      Top = 234
      Width = 88
      Height = 27
      Action = atOK
      TabOrder = 5
      UIStyle = WinXP
    end
    object btClose: TsuiButton
      Left = 292
      Top = 234
      Width = 88
      Height = 27
      Action = atClose
      TabOrder = 6
      UIStyle = WinXP
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      OnExecute = atOKExecute
    end
  end
end
