namespace orrelin {}
