object DQDataBaseRegForm: TDQDataBaseRegForm
  Left = 300
  Top = 200
  BorderIcons = [biSystemMenu]
  BorderStyle = bsSingle
  Caption = '创建数据库的连接参数'
  ClientHeight = 253
  ClientWidth = 343
  Color = 14072485
  Font.Charset = GB2312_CHARSET
  Font.Color = clWindowText
  Font.Height = -13
  Font.Name = '宋体'
  Font.Style = []
  KeyPreview = True
  OldCreateOrder = False
  Position = poOwnerFormCenter
  OnKeyPress = FormKeyPress
  PixelsPerInch = 96
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 12
    Top = 10
    Width = 319
    Height = 190
    Caption = '创建数据库的连接参数'
    TabOrder = 0
    object Label3: TLabel
      Left = 16
      Top = 30
      Width = 13
      Height = 13
      Caption = '数'
      OnClick = Label3Click
    end
    object Label1: TLabel
      Left = 29
      Top = 30
      Width = 91
      Height = 13
      Caption = '据库服务器名称'
    end
    object Label4: TLabel
      Left = 16
      Top = 64
      Width = 104
      Height = 13
      Caption = '创建的数据库名称'
    end
    object Label5: TLabel
      Left = 16
      Top = 98
      Width = 52
      Height = 13
      Caption = '用户名称'
    end
    object Label6: TLabel
      Left = 16
      Top = 132
      Width = 52
      Height = 13
      Caption = '用户密码'
    end
    object Label2: TLabel
      Left = 16
      Top = 162
      Width = 287
      Height = 13
      AutoSize = False
      Font.Charset = GB2312_CHARSET
      Font.Color = clRed
      Font.Height = -13
      Font.Name = '宋体'
      Font.Style = []
      ParentFont = False
    end
    object ServerNameET: TEdit
      Left = 130
      Top = 26
      Width = 173
      Height = 21
      TabOrder = 0
    end
    object DBNameET: TEdit
      Left = 130
      Top = 60
      Width = 173
      Height = 21
      Color = clBtnFace
      ReadOnly = True
      TabOrder = 1
      Text = 'ZTHV'
    end
    object UserNameET: TEdit
      Left = 130
      Top = 94
      Width = 173
      Height = 21
      TabOrder = 2
      Text = 'sa'
    end
    object UserPasswordET: TEdit
      Left = 130
      Top = 128
      Width = 173
      Height = 21
      PasswordChar = '*'
      TabOrder = 3
      OnExit = BtOKClick
    end
  end
  object BtOK: TButton
    Left = 160
    Top = 212
    Width = 80
    Height = 28
    Caption = '确定(&O)'
    TabOrder = 1
    OnClick = BtOKClick
  end
  object BtCancle: TButton
    Left = 251
    Top = 212
    Width = 80
    Height = 28
    Caption = '退出(&C)'
    TabOrder = 2
    OnClick = BtCancleClick
  end
  object ADOConnection1: TADOConnection
    LoginPrompt = False
    Provider = 'SQLOLEDB.1'
    Left = 20
    Top = 210
  end
end
