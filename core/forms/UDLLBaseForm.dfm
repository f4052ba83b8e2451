inherited DLLBaseForm: TDLLBaseForm
  Caption = 'DLLBaseForm'
  inherited suBaseForm: TsuiForm
    Caption = 'DLLBaseForm'
  end
end
