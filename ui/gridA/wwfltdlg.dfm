object wwFilterDlg: TwwFilterDlg
  Left = 200
  Top = 120
  BorderStyle = bsDialog
  Caption = 'Super Search'
  ClientHeight = 291
  ClientWidth = 506
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = [fsBold]
  KeyPreview = True
  OldCreateOrder = True
  Position = poScreenCenter
  OnCloseQuery = FormCloseQuery
  OnKeyDown = FormKeyDown
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object FieldListPanel: TPanel
    Left = 0
    Top = 0
    Width = 190
    Height = 291
    Align = alLeft
    BevelOuter = bvNone
    TabOrder = 0
    object FieldsLbl: TLabel
      Left = 8
      Top = 6
      Width = 40
      Height = 13
      Caption = 'Fields'
    end
    object FieldsListBox: TListBox
      Left = 8
      Top = 22
      Width = 176
      Height = 170
      ItemHeight = 16
      TabOrder = 0
      OnClick = FieldsListBoxClick
    end
    object FieldTabSet: TTabControl
      Left = 8
      Top = 192
      Width = 176
      Height = 24
      TabOrder = 1
      TabPosition = tpBottom
      Tabs.Strings = (
        '&All'
        '&Searched')
      TabIndex = 0
      OnChange = FieldTabSetChange
    end
    object FieldOrder: TRadioGroup
      Left = 8
      Top = 222
      Width = 176
      Height = 40
      Caption = 'Field Order'
      Columns = 2
      Items.Strings = (
        'Alpha&betic'
        '&Logical')
      TabOrder = 2
      OnClick = FieldOrderClick
    end
  end
  object FieldCriteriaPanel: TPanel
    Left = 190
    Top = 0
    Width = 226
    Height = 291
    Align = alClient
    BevelOuter = bvNone
    TabOrder = 1
    object FieldCriteria: TLabel
      Left = 6
      Top = 6
      Width = 80
      Height = 13
      Caption = 'Field Criteria'
    end
    object SelectNotebook: TPageControl
      Left = 6
      Top = 22
      Width = 214
      Height = 222
      TabOrder = 0
      TabPosition = tpBottom
      object TabSheet1: TTabSheet
        Caption = 'By &Value'
        object FieldValueLbl: TLabel
          Left = 6
          Top = 6
          Width = 70
          Height = 13
          Caption = 'Field &Value'
        end
        object FilterValueEdit: TwwDBEdit
          Left = 6
          Top = 22
          Width = 150
          Height = 21
          TabOrder = 0
          OnChange = EditorChange
        end
        object FilterValueCombo: TwwDBComboBox
          Left = 6
          Top = 22
          Width = 150
          Height = 21
          TabOrder = 1
          Visible = False
          OnChange = EditorChange
        end
        object FilterValueClearButton: TButton
          Left = 160
          Top = 21
          Width = 44
          Height = 23
          Caption = '&Clear'
          Enabled = False
          TabOrder = 2
          OnClick = FilterValueClearButtonClick
        end
        object MatchTypeGroup: TRadioGroup
          Left = 6
          Top = 50
          Width = 198
          Height = 80
          Caption = 'Search Type'
          Items.Strings = (
            '&Exact Match'
            '&Partial Match at Beginning'
            'Partial Match Any&where')
          TabOrder = 3
          OnClick = MatchTypeGroupClick
        end
        object Panel1: TPanel
          Left = 6
          Top = 134
          Width = 198
          Height = 41
          BevelOuter = bvNone
          TabOrder = 4
          object CaseSensitive: TCheckBox
            Left = 2
            Top = 2
            Width = 190
            Height = 17
            Caption = 'Case Sensi&tive'
            TabOrder = 0
          end
          object Nonmatching: TCheckBox
            Left = 2
            Top = 21
            Width = 190
            Height = 17
            Caption = 'N&on-matching records'
            TabOrder = 1
          end
        end
      end
      object TabSheet2: TTabSheet
        Caption = 'By &Range'
        object StartingRangeLbl: TLabel
          Left = 6
          Top = 6
          Width = 90
          Height = 13
          Caption = '&Starting Range'
        end
        object MinValueEdit: TEdit
          Left = 6
          Top = 22
          Width = 150
          Height = 21
          TabOrder = 0
          OnChange = EditorChange
        end
        object MinValueClearButton: TButton
          Left = 160
          Top = 21
          Width = 44
          Height = 23
          Caption = '&Clear'
          Enabled = False
          TabOrder = 1
          OnClick = MinValueClearButtonClick
        end
        object MinDateEdit: TwwDBDateTimePicker
          Left = 6
          Top = 22
          Width = 150
          Height = 21
          TabOrder = 4
          Visible = False
          Epoch = 1950
        end
        object EndingRangeLbl: TLabel
          Left = 6
          Top = 56
          Width = 90
          Height = 13
          Caption = 'En&ding Range'
        end
        object MaxValueEdit: TEdit
          Left = 6
          Top = 72
          Width = 150
          Height = 21
          TabOrder = 2
          OnChange = EditorChange
        end
        object MaxDateEdit: TwwDBDateTimePicker
          Left = 6
          Top = 72
          Width = 150
          Height = 21
          TabOrder = 5
          Visible = False
          Epoch = 1950
        end
        object MaxValueClearButton: TButton
          Left = 160
          Top = 71
          Width = 44
          Height = 23
          Caption = 'Cl&ear'
          Enabled = False
          TabOrder = 3
          OnClick = MaxValueClearButtonClick
        end
      end
    end
    object ButtonPanel: TPanel
      Left = 6
      Top = 250
      Width = 214
      Height = 34
      BevelOuter = bvNone
      TabOrder = 1
      object ViewButton: TButton
        Left = 0
        Top = 4
        Width = 100
        Height = 25
        Caption = 'View Su&mmary'
        TabOrder = 0
        OnClick = ViewButtonClick
      end
      object ClearSearchButton: TButton
        Left = 110
        Top = 4
        Width = 100
        Height = 25
        Caption = '&New Search'
        Enabled = False
        TabOrder = 1
        OnClick = ClearSearchButtonClick
      end
    end
  end
  object OKCancelPanel: TPanel
    Left = 416
    Top = 0
    Width = 90
    Height = 291
    Align = alRight
    BevelOuter = bvNone
    TabOrder = 2
  end
end
