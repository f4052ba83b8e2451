inherited DBTBackupRestoreForm: TDBTBackupRestoreForm
  Caption = '数据库备份/数据库恢复'
  ClientHeight = 266
  ClientWidth = 460
  OnCreate = FormCreate
  OnShow = FormShow
  inherited suBaseForm: TsuiForm
    Width = 460
    Height = 266
    Caption = '数据库备份/数据库恢复'
    object PageControl1: TsuiPageControl
      Left = 8
      Top = 32
      Width = 444
      Height = 224
      ActivePage = tsBackup
      UIStyle = WinXP
      TabOrder = 0
      object tsBackup: TsuiTabSheet
        Caption = '数据库备份'
        object lbBackup: TLabel
          Left = 20
          Top = 24
          Width = 300
          Height = 12
          Caption = '将当前数据库备份到系统目录下的 Backup 文件夹中。'
          Transparent = True
        end
        object ggBackupTime: TGauge
          Left = 20
          Top = 60
          Width = 400
          Height = 22
          ForeColor = clBlue
          Progress = 0
        end
        object btBackup: TsuiButton
          Left = 236
          Top = 150
          Width = 88
          Height = 27
          Action = atBackupDBFile
          TabOrder = 0
          UIStyle = WinXP
        end
        object btClose1: TsuiButton
          Left = 332
          Top = 150
          Width = 88
          Height = 27
          Action = atClose
          TabOrder = 1
          UIStyle = WinXP
        end
      end
      object tsRestore: TsuiTabSheet
        Caption = '数据库恢复'
        object lbRestoreFile: TLabel
          Left = 20
          Top = 24
          Width = 60
          Height = 12
          Caption = '恢复文件：'
          Transparent = True
        end
        object etRestoreFile: TsuiEdit
          Left = 82
          Top = 20
          Width = 290
          Height = 20
          TabOrder = 0
          UIStyle = WinXP
        end
        object btBrown: TsuiButton
          Left = 378
          Top = 17
          Width = 42
          Height = 25
          Caption = '>>>'
          TabOrder = 1
          UIStyle = WinXP
          OnClick = btBrownClick
        end
        object ggRestoreTime: TGauge
          Left = 20
          Top = 60
          Width = 400
          Height = 22
          ForeColor = clBlue
          Progress = 0
        end
        object lbNote1: TLabel
          Left = 20
          Top = 100
          Width = 250
          Height = 12
          Caption = '注：1）只有“Admin”用户才有此权限；'
          Font.Charset = GB2312_CHARSET
          Font.Color = clRed
          Font.Height = -12
          Font.Name = '宋体'
          Font.Style = []
          ParentFont = False
          Transparent = True
        end
        object lbNote2: TLabel
          Left = 44
          Top = 120
          Width = 260
          Height = 12
          Caption = '2）执行数据恢复后，现有的数据将会被覆盖。'
          Font.Charset = GB2312_CHARSET
          Font.Color = clRed
          Font.Height = -12
          Font.Name = '宋体'
          Font.Style = []
          ParentFont = False
          Transparent = True
        end
        object btRestore: TsuiButton
          Left = 236
          Top = 150
          Width = 88
          Height = 27
          Action = atRetoreDBFiles
          TabOrder = 2
          UIStyle = WinXP
        end
        object btClose2: TsuiButton
          Left = 332
          Top = 150
          Width = 88
          Height = 27
          Action = atClose
          TabOrder = 3
          UIStyle = WinXP
        end
      end
    end
  end
  object alBackup: TActionList
    Left = 336
    Top = 120
    object atBackupDBFile: TAction
      Caption = '备份'
      OnExecute = atBackupDBFileExecute
    end
    object atRetoreDBFiles: TAction
      Caption = '恢复'
      OnExecute = atRetoreDBFilesExecute
    end
  end
  object odRestoreFiles: TOpenDialog
    Filter = '*.dat|*.dat'
    Title = '选择恢复文件'
    Left = 376
    Top = 120
  end
end
