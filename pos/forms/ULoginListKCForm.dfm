inherited LoginListKCForm: TLoginListKCForm
  inherited suBaseForm: TsuiForm
    inherited imgTop: TImage
      Stretch = True
    end
  end
end
