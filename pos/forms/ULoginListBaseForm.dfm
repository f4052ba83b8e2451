inherited LoginListBaseForm: TLoginListBaseForm
  Caption = 'Harvo系统登陆'
  ClientHeight = 306
  ClientWidth = 386
  BorderIcons = [biSystemMenu]
  inherited suBaseForm: TsuiForm
    Width = 386
    Height = 306
    Caption = 'Harvo系统登陆'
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
      end>
    object imgTop: TImage
      Left = 0
      Top = 0
      Width = 380
      Height = 64
      Align = alTop
    end
    object Label1: TLabel
      Left = 60
      Top = 118
      Width = 60
      Height = 12
      Caption = '用户编码：'
      Transparent = True
    end
    object Label2: TLabel
      Left = 60
      Top = 148
      Width = 60
      Height = 12
      Caption = '用户密码：'
      Transparent = True
    end
    object Label3: TLabel
      Left = 60
      Top = 178
      Width = 60
      Height = 12
      Caption = '用户名称：'
      Transparent = True
    end
    object lbHint: TLabel
      Left = 60
      Top = 212
      Width = 210
      Height = 12
      Caption = 'Harvo提示:初始''Admin''密码''583160'''
      Font.Charset = GB2312_CHARSET
      Font.Color = clRed
      Font.Height = -12
      Font.Name = '宋体'
      Font.Style = []
      ParentFont = False
      Transparent = True
    end
    object etUserID: TsuiEdit
      Left = 128
      Top = 114
      Width = 180
      Height = 20
      TabOrder = 0
      Text = 'Admin'
      UIStyle = WinXP
    end
    object etUserPass: TsuiEdit
      Left = 128
      Top = 144
      Width = 180
      Height = 20
      PasswordChar = '*'
      TabOrder = 1
      UIStyle = WinXP
    end
    inline frEmpList: TEmpInfoListFrame
      Left = 128
      Top = 174
      Width = 180
      Height = 25
      TabOrder = 2
      inherited cbEMPData: TsuiComboBox
        Width = 180
        OnChange = frEmpListcbEMPDataChange
      end
    end
    inherited btOK: TsuiButton
      Left = 196
      Top = 256
      TabOrder = 3
    end
    inherited btClose: TsuiButton
      Left = 288
      Top = 256
      TabOrder = 4
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      OnExecute = atOKExecute
    end
  end
end
